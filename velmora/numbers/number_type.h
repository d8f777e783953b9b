#pragma once
// Number types, 设置号码类型: edited right in the grid. A type a bill uses can
// be neither renamed nor deleted (the bills refer to it by name).
#include "list_window.h"

class QComboBox;
class TFData;

// Fills a combo box with every number type, ordered by name.
void FillNumberTypeList(TFData &data, QComboBox *box);

class TFNumber_type : public ListWindow {
    Q_OBJECT
public:
    explicit TFNumber_type(AppContext &app, QWidget *parent = nullptr);
    ~TFNumber_type() override;
    DataSet *types() const { return NumberType; }
    DBGrid *grid() const { return grid_; }

    // 保存: a row with both columns empty is dropped; a refused one abandoned.
    bool saveType();
    void deleteType();
    // 增加 (also Ctrl+N and past the last row): the row being typed first.
    void appendType();

private:
    // The row being typed written; a refusal abandons it (after saying so).
    bool postType();
    void abandonRefused();

    DataSet *NumberType;
    DBGrid *grid_;
};
