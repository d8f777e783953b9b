/*
 * Imports goods, partners, staff or opening stock from a spreadsheet or CSV file. The user picks a
 * file, a kind, a sheet and the defaults that kind needs. Each Preview or Import first runs
 * runImport as a dry run and shows its preview rows, refusals, warnings and column mapping. Import
 * then asks for confirmation and runs runImport again with dryRun off. mapping_ holds the user's
 * choices of header to field. Changing the file, the kind or the sheet clears it, because the
 * header it refers to no longer applies.
 */
#include "import_window.h"

#include "app_context.h"
#include "dialogs.h"
#include "guard.h"
#include "import.h"
#include "numeric_edit.h"
#include "sheet_reader.h"
#include "tfdata.h"
#include "widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace importer;

namespace {

// Links the caption shown in KindBox to its ImportKind, which is stored in the box as an int.
struct KindChoice {
    const char *caption;
    ImportKind kind;
};
// The row order here is the order of the entries in KindBox.
const KindChoice kKinds[] = {
    {"商品资料", ImportKind::Goods},
    {"往来单位", ImportKind::Partners},
    {"员工资料", ImportKind::Staff},
    {"期初库存", ImportKind::Stock},
};

// A caption and its box on one line, shown only for the kinds that use it.
QWidget *labelled(QWidget *parent, const QString &caption, QComboBox *box)
{
    // The caption and its box share one row widget, so kindChanged can hide or show both with a
    // single setVisible.
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(caption, w));
    l->addWidget(box, 1);
    return w;
}

QComboBox *pickBox(QWidget *parent, const QString &objectName)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setMinimumContentsLength(12);
    return box;
}

// Result tables are read-only and select whole rows. Row numbers are hidden, because noteText and
// the preview carry their own.
QTableWidget *table(QWidget *parent, const QString &objectName)
{
    auto *t = new QTableWidget(parent);
    t->setObjectName(objectName);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->setVisible(false);
    return t;
}

// Turns a note into one list line: its row number, then its text.
QString noteText(const RowNote &n) { return QStringLiteral("第%1行：%2").arg(n.row).arg(n.text); }

} // namespace

// The layout puts the file, kind and sheet at the top, then the default boxes for each kind, then
// the buttons. A splitter below holds the mapping, the preview and the notes.
TFSystem_import::TFSystem_import(AppContext &app, QWidget *parent) : QWidget(parent), app_(app)
{
    setObjectName(QStringLiteral("TFSystem_import"));
    setWindowTitle(QStringLiteral("数据导入"));

    FileEdit = new QLineEdit(this);
    FileEdit->setObjectName(QStringLiteral("FileEdit"));
    holdTextWidth(FileEdit, 0); // a typed path takes no control characters
    FileButton = makeButton(this, QStringLiteral("FileButton"), QStringLiteral("选择文件..."));
    KindBox = pickBox(this, QStringLiteral("KindBox"));
    for (const KindChoice &k : kKinds)
        KindBox->addItem(QString::fromUtf8(k.caption), int(k.kind));
    SheetBox = pickBox(this, QStringLiteral("SheetBox"));
    CategoryBox = pickBox(this, QStringLiteral("CategoryBox"));
    PartnerKindBox = pickBox(this, QStringLiteral("PartnerKindBox"));
    // The empty first entry stands for no default partner kind.
    PartnerKindBox->addItems({QString(), QStringLiteral("供应商"), QStringLiteral("客户"), QStringLiteral("其它单位")});
    DepartmentBox = pickBox(this, QStringLiteral("DepartmentBox"));
    WarehouseBox = pickBox(this, QStringLiteral("WarehouseBox"));
    ClerkBox = pickBox(this, QStringLiteral("ClerkBox"));
    SkipBox = new QCheckBox(QStringLiteral("跳过不能导入的行"), this);
    SkipBox->setObjectName(QStringLiteral("SkipBox"));
    PreviewButton = makeButton(this, QStringLiteral("PreviewButton"), QStringLiteral("预览"));
    ImportButton = makeButton(this, QStringLiteral("ImportButton"), QStringLiteral("导入"));
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));

    MappingGrid = table(this, QStringLiteral("MappingGrid"));
    MappingGrid->setColumnCount(2);
    MappingGrid->setHorizontalHeaderLabels({QStringLiteral("表头"), QStringLiteral("导入为")});
    MappingGrid->horizontalHeader()->setStretchLastSection(true);
    PreviewGrid = table(this, QStringLiteral("PreviewGrid"));
    RefusalList = new QListWidget(this);
    RefusalList->setObjectName(QStringLiteral("RefusalList"));
    WarningList = new QListWidget(this);
    WarningList->setObjectName(QStringLiteral("WarningList"));

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("文件："), this), 0, 0);
    top->addWidget(FileEdit, 0, 1, 1, 3);
    top->addWidget(FileButton, 0, 4);
    top->addWidget(labelled(this, QStringLiteral("导入："), KindBox), 1, 0, 1, 2);
    top->addWidget(labelled(this, QStringLiteral("工作表："), SheetBox), 1, 2);
    categoryRow_ = labelled(this, QStringLiteral("默认类别："), CategoryBox);
    partnerKindRow_ = labelled(this, QStringLiteral("默认单位类别："), PartnerKindBox);
    departmentRow_ = labelled(this, QStringLiteral("默认部门："), DepartmentBox);
    warehouseRow_ = labelled(this, QStringLiteral("默认仓库："), WarehouseBox);
    clerkRow_ = labelled(this, QStringLiteral("经手人："), ClerkBox);
    auto *choices = new QHBoxLayout;
    for (QWidget *w : {categoryRow_, partnerKindRow_, departmentRow_, warehouseRow_, clerkRow_})
        choices->addWidget(w);
    choices->addWidget(SkipBox);
    choices->addStretch();
    top->addLayout(choices, 2, 0, 1, 5);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(PreviewButton);
    buttons->addWidget(ImportButton);
    buttons->addWidget(StatusLabel, 1);
    top->addLayout(buttons, 3, 0, 1, 5);

    auto *notes = new QWidget(this);
    auto *nl = new QVBoxLayout(notes);
    nl->setContentsMargins(0, 0, 0, 0);
    nl->addWidget(new QLabel(QStringLiteral("不能导入的行："), notes));
    nl->addWidget(RefusalList);
    nl->addWidget(new QLabel(QStringLiteral("警告："), notes));
    nl->addWidget(WarningList);
    auto *lower = new QSplitter(Qt::Horizontal, this);
    lower->addWidget(MappingGrid);
    lower->addWidget(PreviewGrid);
    lower->addWidget(notes);
    lower->setStretchFactor(1, 3);
    auto *l = new QVBoxLayout(this);
    l->addLayout(top);
    l->addWidget(lower, 1);

    DialogService &d = app_.dialogs;
    // The actions that read files or the database run inside guard::slot with the dialog service.
    // The SheetError thrown for an empty path goes out to that wrapper.
    connect(FileButton, &QPushButton::clicked, this, guard::slot(d, this, [this] { chooseFile(); }));
    connect(FileEdit, &QLineEdit::editingFinished, this, guard::slot(d, this, [this] { fileChanged(); }));
    // Changing the kind reads neither a file nor the database, so it is connected without the
    // guard.
    connect(KindBox, &QComboBox::currentIndexChanged, this, [this] { kindChanged(); });
    // Another sheet has its own header: what was shown or mapped is of the last one.
    connect(SheetBox, &QComboBox::currentIndexChanged, this, [this] {
        mapping_.clear();
        showResult(ImportResult{});
    });
    connect(PreviewButton, &QPushButton::clicked, this, guard::slot(d, this, [this] { preview(); }));
    connect(ImportButton, &QPushButton::clicked, this, guard::slot(d, this, [this] { importFile(); }));

    // The pick lists must be filled before kindChanged. Everything after this call only hides rows
    // or clears results.
    guard::run(d, this, [this] { fillPickLists(); });
    kindChanged();
}

// The Import button follows the rights, and importFile checks full_ again, so a call that bypasses
// the button imports nothing without full rights.
void TFSystem_import::setFullRights(bool full)
{
    full_ = full;
    ImportButton->setEnabled(full);
}

// The combo box for header row `row` sits in column 1 of the mapping grid. The result is null if
// that cell has no combo box.
QComboBox *TFSystem_import::mappingBox(int row) const { return qobject_cast<QComboBox *>(MappingGrid->cellWidget(row, 1)); }

// Can run again after an import. The earlier choice in each box is kept by its text, and the clerk
// by ClerkID. A choice that has vanished falls back to the blank first entry.
void TFSystem_import::fillPickLists()
{
    Database &db = app_.data.ADOConnection1;
    // The blank first entry means no default, so each row must name its own value.
    auto fill = [&db](QComboBox *box, const QString &sql) {
        const QString was = box->currentText();
        box->clear();
        box->addItem(QString()); // none: rows must name their own
        const RowSet rs = db.query(sql);
        for (int i = 0; i < rs.size(); ++i)
            box->addItem(rs.value(i, 0).toString());
        box->setCurrentIndex(std::max(0, box->findText(was)));
    };
    fill(CategoryBox, QStringLiteral("SELECT MerchandiseTypeName FROM MerchandiseType ORDER BY MerchandiseTypeID"));
    fill(DepartmentBox, QStringLiteral("SELECT DepartName FROM CompanyConstruction ORDER BY DepartID"));
    fill(WarehouseBox, QStringLiteral("SELECT StorehouseName FROM Storehouse ORDER BY StorehouseID"));
    // Clerks show "ID name" but carry their ClerkID as item data, and options() sends that ID.
    const QString clerk = ClerkBox->currentData().toString();
    ClerkBox->clear();
    ClerkBox->addItem(QString(), QString());
    const RowSet clerks = db.query(QStringLiteral("SELECT ClerkID, ClerkName FROM Clerk ORDER BY ClerkID"));
    for (int i = 0; i < clerks.size(); ++i)
        ClerkBox->addItem(clerks.value(i, 0).toString() + u' ' + clerks.value(i, 1).toString(), clerks.value(i, 0).toString());
    ClerkBox->setCurrentIndex(std::max(0, ClerkBox->findData(clerk)));
}

// Each kind shows only its own default boxes. Stock is the only kind that shows two: warehouse and
// clerk.
void TFSystem_import::kindChanged()
{
    const auto kind = ImportKind(KindBox->currentData().toInt());
    categoryRow_->setVisible(kind == ImportKind::Goods);
    partnerKindRow_->setVisible(kind == ImportKind::Partners);
    departmentRow_->setVisible(kind == ImportKind::Staff);
    warehouseRow_->setVisible(kind == ImportKind::Stock);
    clerkRow_->setVisible(kind == ImportKind::Stock);
    // Another kind has other fields: what was shown or mapped no longer holds.
    mapping_.clear();
    showResult(ImportResult{});
}

// A cancelled file dialog, which returns an empty path, leaves the current file as it is.
void TFSystem_import::chooseFile()
{
    const QString path = app_.dialogs.openFileName(this, QStringLiteral("选择文件"), QFileInfo(FileEdit->text()).path(),
                                                   QStringLiteral("表格文件 (*.xlsx *.csv);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    FileEdit->setText(path);
    fileChanged();
}

// Called on every editing pass and before every dry run. The stored path_ makes a repeat of the
// same path do nothing, so a chosen sheet and mapping survive a second Preview.
void TFSystem_import::fileChanged()
{
    const QString path = FileEdit->text().trimmed();
    // An empty text on first use matches the empty path_ and returns at once. dryRun then reports
    // that no file is chosen.
    if (path == path_)
        return;
    path_ = path;
    mapping_.clear();
    showResult(ImportResult{});
    SheetBox->clear();
    SheetBox->setEnabled(false);
    // Only a spreadsheet has sheets; a path still being typed is not read.
    if (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) || !QFileInfo(path).isFile())
        return;
    // For a CSV file, or an .xlsx path that is not yet a real file, the sheet box stays empty and
    // disabled, and options() sends an empty sheet name.
    SheetBox->addItems(sheetNames(path));
    // A workbook with a single sheet shows its name but cannot be switched.
    SheetBox->setEnabled(SheetBox->count() > 1);
}

// Builds the options for a dry run. importFile switches dryRun off on its own copy.
ImportOptions TFSystem_import::options() const
{
    ImportOptions o{.kind = ImportKind(KindBox->currentData().toInt()),
                    .sheet = SheetBox->currentText(),
                    .skipRefused = SkipBox->isChecked(),
                    .dryRun = true,
                    .mapping = mapping_};
    // Only the default belonging to the current kind is filled in. The others keep their defaults,
    // even when their boxes still hold a choice.
    switch (o.kind) {
    case ImportKind::Goods: o.category = CategoryBox->currentText(); break;
    case ImportKind::Partners: o.partnerKind = PartnerKindBox->currentText(); break;
    case ImportKind::Staff: o.department = DepartmentBox->currentText(); break;
    case ImportKind::Stock:
        o.warehouse = WarehouseBox->currentText();
        o.clerk = ClerkBox->currentData().toString();
        break;
    }
    return o;
}

ImportResult TFSystem_import::dryRun()
{
    // Picks up a path typed without leaving the box, which never triggered editingFinished.
    fileChanged(); // a path typed without leaving the box
    if (path_.isEmpty())
        throw SheetError(QStringLiteral("请选择要导入的文件。"));
    // On any failure the tables are cleared, so nothing from an earlier file or kind remains on
    // screen. The exception is then rethrown to the guard.
    ImportResult r;
    try {
        r = runImport(app_.data.ADOConnection1, path_, options());
    } catch (...) {
        showResult(ImportResult{}); // nothing shown from another file or kind
        throw;
    }
    showResult(r);
    return r;
}

void TFSystem_import::preview() { dryRun(); }

// The order is: check with a dry run, stop on refusals unless skipping, stop when nothing is left,
// accept warnings, confirm, write, then report.
void TFSystem_import::importFile()
{
    if (!full_)
        return;
    const ImportResult checked = dryRun();
    const int refused = int(checked.refusals.size());
    // Without 跳过不能导入的行, a single refused row stops the whole import before anything is written.
    if (refused > 0 && !SkipBox->isChecked()) {
        app_.dialogs.warn(this, QStringLiteral("有%1行不能导入（见“不能导入的行”），没有导入任何数据。").arg(refused));
        return;
    }
    // Rows left to write are the rows read, less the refused rows, less those already present. For
    // example, 10 read, 3 refused and 7 present leave 0, so there is nothing to import.
    if (checked.rowsRead - refused - checked.rowsPassed <= 0) {
        app_.dialogs.warn(this, QStringLiteral("文件中没有可以导入的行。"));
        return;
    }
    if (!checked.warnings.isEmpty() &&
        !app_.dialogs.confirm(this, QStringLiteral("有%1条警告（见“警告”），是否接受并继续？").arg(checked.warnings.size()),
                              MsgIcon::Warning))
        return;
    // Even a clean check asks once more before anything is written.
    if (!app_.dialogs.confirm(this, QStringLiteral("是否确定导入？")))
        return;
    ImportOptions o = options();
    o.dryRun = false;
    // The real run reads the file again with the same options. Its result replaces the dry-run
    // result on screen.
    const ImportResult done = runImport(app_.data.ADOConnection1, path_, o);
    showResult(done);
    // The pick lists are reloaded even when the write failed. A failure in this reload is handled
    // by the guard and does not stop the report below.
    guard::run(app_.dialogs, this, [this] { fillPickLists(); }); // new categories, departments
    if (!done.written) {
        // Something changed since the check (another user's goods): still all or nothing.
        app_.dialogs.warn(this, QStringLiteral("有%1行不能导入（见“不能导入的行”），没有导入任何数据。").arg(done.refusals.size()));
        return;
    }
    // rowsWritten, rowsPassed and the refusal count come from the real run, not from the dry run.
    QString text = QStringLiteral("已导入%1行。").arg(done.rowsWritten);
    if (done.rowsPassed > 0)
        text += QStringLiteral("\n%1行已经存在，没有导入。").arg(done.rowsPassed);
    // refusalsFileFor(path_) gives the file named in the report, where the refused rows are
    // listed.
    if (!done.refusals.isEmpty())
        text += QStringLiteral("\n不能导入的%1行已列在文件%2中。").arg(done.refusals.size()).arg(refusalsFileFor(path_));
    app_.dialogs.inform(this, text);
}

// Rebuilds all four views from one result. The empty ImportResult passed after a change of file,
// kind or sheet clears them all.
void TFSystem_import::showResult(const ImportResult &r)
{
    // The preview has one column per import field of the current kind, headed by the field's first
    // caption.
    const QList<ImportField> &fields = importFields(ImportKind(KindBox->currentData().toInt()));
    PreviewGrid->clear();
    PreviewGrid->setColumnCount(int(fields.size()));
    QStringList captions;
    for (const ImportField &f : fields)
        captions << f.captions.value(0);
    PreviewGrid->setHorizontalHeaderLabels(captions);
    PreviewGrid->setRowCount(int(r.preview.size()));
    // Values past the field count are not shown, so a preview row longer than the field list
    // cannot spill into unnamed columns.
    for (int row = 0; row < r.preview.size(); ++row)
        for (int col = 0; col < r.preview[row].size() && col < fields.size(); ++col)
            PreviewGrid->setItem(row, col, new QTableWidgetItem(r.preview[row][col]));
    RefusalList->clear();
    for (const RowNote &n : r.refusals)
        RefusalList->addItem(noteText(n));
    WarningList->clear();
    for (const RowNote &n : r.warnings)
        WarningList->addItem(noteText(n));
    // A result with no header, such as the empty one, leaves the status line blank instead of
    // showing zero counts.
    StatusLabel->setText(r.header.isEmpty() ? QString()
                                            : QStringLiteral("共%1行，%2行不能导入，%3条警告。")
                                                  .arg(r.rowsRead)
                                                  .arg(r.refusals.size())
                                                  .arg(r.warnings.size()));
    fillMapping(r);
}

// One row per file header. Each row gets a new combo box, which replaces the one before it in that
// cell.
void TFSystem_import::fillMapping(const ImportResult &r)
{
    const QList<ImportField> &fields = importFields(ImportKind(KindBox->currentData().toInt()));
    MappingGrid->setRowCount(int(r.header.size()));
    for (int c = 0; c < r.header.size(); ++c) {
        const QString header = r.header[c];
        MappingGrid->setItem(c, 0, new QTableWidgetItem(header));
        // The first entry, which carries an empty field name, means the column is not imported.
        auto *box = new QComboBox(MappingGrid);
        box->addItem(QStringLiteral("（不导入）"), QString());
        for (const ImportField &f : fields)
            box->addItem(f.captions.value(0), f.name);
        // The box starts at the field the import matched to column c. A column no field claims
        // falls back to the first entry, since a failed search gives -1 and max turns that into 0.
        box->setCurrentIndex(std::max(0, box->findData(r.columnOf.key(c))));
        // Only a change the user makes is recorded, keyed by the header text. The next dry run
        // sends it in options().mapping.
        connect(box, &QComboBox::currentIndexChanged, this, [this, box, header] { mapping_.insert(header, box->currentData().toString()); });
        MappingGrid->setCellWidget(c, 1, box);
    }
}
