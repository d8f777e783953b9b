#pragma once
// 数据导入: goods, partners, staff or opening stock brought in from a sheet,
// shown row by row as they will be stored before anything is written.
#include "function_window.h"

#include <QHash>
#include <QWidget>

struct AppContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace importer {
struct ImportOptions;
struct ImportResult;
} // namespace importer

class TFSystem_import : public QWidget, public FunctionWindow {
    Q_OBJECT
public:
    explicit TFSystem_import(AppContext &app, QWidget *parent = nullptr);
    void setFullRights(bool full) override;

    QLineEdit *FileEdit;
    QPushButton *FileButton, *PreviewButton, *ImportButton;
    QComboBox *KindBox, *SheetBox;
    QComboBox *CategoryBox, *PartnerKindBox, *DepartmentBox, *WarehouseBox, *ClerkBox;
    QCheckBox *SkipBox;
    QTableWidget *MappingGrid, *PreviewGrid;
    QListWidget *RefusalList, *WarningList;
    QLabel *StatusLabel;

    void chooseFile();
    void preview();    // 预览: a dry run
    void importFile(); // 导入
    // The field box of a header column in the mapping grid.
    QComboBox *mappingBox(int row) const;

private:
    void fileChanged();
    void kindChanged();
    void fillPickLists();
    importer::ImportOptions options() const;
    importer::ImportResult dryRun();
    void showResult(const importer::ImportResult &r);
    void fillMapping(const importer::ImportResult &r);

    AppContext &app_;
    bool full_ = true;
    QString path_; // the file the sheets, preview and mapping are of
    QWidget *categoryRow_, *partnerKindRow_, *departmentRow_, *warehouseRow_, *clerkRow_;
    // Header text → field the user chose (empty: the column is not read).
    QHash<QString, QString> mapping_;
};
