#pragma once
// 维修单参数设置: the five phrase lists the ticket's quick-fill boxes offer.
#include "list_window.h"

class DBGrid;
class DataSet;

class TFMaintain_parameter : public ListWindow {
    Q_OBJECT
public:
    explicit TFMaintain_parameter(AppContext &app, QWidget *parent = nullptr);
    ~TFMaintain_parameter() override;

    // The lists in the order of their grids: 外观说明, 手机附件, 故障现象, 维修方式, 客户服务网点.
    static constexpr int ListCount = 5;
    DataSet *list(int i) const { return lists_[i].ds; }
    DBGrid *grid(int i) const { return lists_[i].grid; }

    // 增加, 删除 and 保存 (also Ctrl+N, Delete, Ctrl+S) on the list whose grid
    // has the focus; nothing without full rights.
    void add();
    void remove();
    void save();

private:
    struct PhraseList {
        QString table, column, duplicate;
        DataSet *ds = nullptr;
        DBGrid *grid = nullptr;
    };
    int focusedList() const;
    // False, after the list's message, when the row would store a phrase
    // another row already holds; only a new row or a changed phrase is looked up.
    bool phraseFree(const PhraseList &l);
    void reopen(PhraseList &l);
    PhraseList lists_[ListCount];
};
