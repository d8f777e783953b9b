// The import's course: the header matched to fields, every row checked, and
// the accepted rows written in one transaction when nothing stands against it.
#include "import.h"

#include "import_rows.h"
#include "sheet_reader.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

namespace importer {

namespace {

// Header text as compared: without spaces and a closing colon, any case.
QString normalised(QString s)
{
    // For example, " 商品编号： " becomes "商品编号" and "E mail:" becomes "email". Any number of trailing
    // colons, full-width or half-width, are removed.
    s = s.trimmed();
    while (s.endsWith(u'：') || s.endsWith(u':'))
        s.chop(1);
    return s.remove(u' ').toLower();
}

// Captions are decoded as UTF-8 because the literals hold Chinese text.
ImportField f(const char *name, std::initializer_list<const char *> captions)
{
    ImportField field{QString::fromLatin1(name), {}};
    for (const char *c : captions)
        field.captions << QString::fromUtf8(c);
    return field;
}

} // namespace

const QList<ImportField> &importFields(ImportKind kind)
{
    // The windows' own captions first (an export reads back), then common variants.
    static const QList<ImportField> goods{
        f("MerchandiseID", {"商品编号", "编号", "商品代码", "货号"}), f("MerchandiseName", {"商品名称", "名称", "品名"}),
        f("Category", {"类别", "商品类别", "分类"}), f("Unit", {"单位"}), f("Spec", {"规格", "型号"}),
        f("ProducingArea", {"产地"}), f("Rank", {"等级"}), f("Magistral", {"主推机型", "主打机型"}), f("Config", {"配置"}),
        f("Remark", {"备注"})};
    static const QList<ImportField> partners{
        f("ClientID", {"单位编号", "编号", "客户编号", "供应商编号"}), f("ClientName", {"单位名称", "名称", "客户名称", "供应商名称"}),
        f("ClientTypeID", {"类别", "单位类别"}), f("Phone", {"电话"}), f("Fax", {"传真"}), f("LinkMan", {"联系人"}),
        f("LinkPhone", {"联系人电话"}), f("Address", {"地址"}), f("Http", {"网址"}), f("Email", {"Email", "电子邮件", "邮箱"}),
        f("Bank", {"开户银行"}), f("BankAccount", {"开户帐号", "开户账号", "银行帐号", "银行账号"}), f("TaxAccount", {"税号"}),
        f("CostType", {"金额类别", "应收应付"}), f("Cost", {"期初金额", "期初余额"}), f("Remark", {"备注"})};
    static const QList<ImportField> staff{
        f("ClerkID", {"员工代号", "工号", "编号"}), f("ClerkName", {"员工姓名", "姓名"}), f("Department", {"部门"}),
        f("Sex", {"性别"}), f("Birth", {"出生年月", "出生日期"}), f("Phone", {"联系电话", "电话"}), f("Duty", {"职务"}),
        f("IDcard", {"身份证号"}), f("Address", {"地址"}), f("Email", {"Email", "电子邮件", "邮箱"}), f("Antecedents", {"学历"}),
        f("EntryDate", {"入职日期"}), f("Remark", {"备注"})};
    static const QList<ImportField> stock{
        f("Storehouse", {"仓库", "仓库名称"}), f("MerchandiseID", {"商品编号", "编号", "货号"}), f("IMEI", {"IMEI号", "IMEI", "串号"}),
        f("SN", {"S/N号", "S/N", "SN"}), f("Color", {"颜色"}), f("Amount", {"数量"}), f("Cost", {"进价", "单价", "成本"})};
    // Stock, and any value not listed, falls through to the stock list.
    switch (kind) {
    case ImportKind::Goods: return goods;
    case ImportKind::Partners: return partners;
    case ImportKind::Staff: return staff;
    case ImportKind::Stock: break;
    }
    return stock;
}

// The name has to match exactly, case included. On false, *kind is left untouched.
bool importKindNamed(const QString &name, ImportKind *kind)
{
    static const QHash<QString, ImportKind> kinds{{QStringLiteral("goods"), ImportKind::Goods},
                                                  {QStringLiteral("partners"), ImportKind::Partners},
                                                  {QStringLiteral("staff"), ImportKind::Staff},
                                                  {QStringLiteral("stock"), ImportKind::Stock}};
    if (!kinds.contains(name))
        return false;
    *kind = kinds.value(name);
    return true;
}

// For example, /d/a.b.csv maps to /d/a.b.refused.csv, since completeBaseName keeps everything
// before the last dot.
QString refusalsFileFor(const QString &path)
{
    const QFileInfo fi(path);
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".refused.csv"));
}

namespace {

std::unique_ptr<KindImport> importFor(Database &db, const ImportOptions &o)
{
    switch (o.kind) {
    case ImportKind::Goods: return goodsImport(db, o);
    case ImportKind::Partners: return partnersImport(db, o);
    case ImportKind::Staff: return staffImport(db, o);
    case ImportKind::Stock: break;
    }
    return stockImport(db, o);
}

// Each field takes the first column whose header is one of its captions,
// unless the user mapped that header to a field.
QHash<QString, int> matchColumns(const QStringList &header, const ImportOptions &o)
{
    // First pass: a header the user mapped goes to that field, and the leftmost such column wins.
    QHash<QString, int> columnOf;
    const QList<ImportField> &fields = importFields(o.kind);
    for (int c = 0; c < header.size(); ++c)
        if (const QString mapped = o.mapping.value(header[c]); !mapped.isEmpty() && !columnOf.contains(mapped))
            columnOf.insert(mapped, c);
    for (const ImportField &field : fields) {
        if (columnOf.contains(field.name))
            continue;
        // Second pass: each unmapped field scans the columns from left to right and takes the
        // first one whose header equals any of its captions. A column already taken by another
        // field is not excluded.
        for (int c = 0; c < header.size() && !columnOf.contains(field.name); ++c) {
            // Any header that appears in the mapping, even one mapped to an empty name, is skipped
            // here. Mapping a header to "" therefore leaves that column unused.
            if (o.mapping.contains(header[c]))
                continue; // the user said what this column is
            for (const QString &caption : field.captions)
                if (normalised(header[c]) == normalised(caption)) {
                    columnOf.insert(field.name, c);
                    break;
                }
        }
    }
    return columnOf;
}

void writeRefusals(const QString &path, const QList<RowNote> &refusals)
{
    QFile out(refusalsFileFor(path));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw SheetError(QStringLiteral("不能写入文件：%1").arg(out.fileName()));
    // The leading BOM marks the file as UTF-8. Reasons are quoted with inner quotes doubled, while
    // row numbers are written bare.
    QString text = QStringLiteral("\uFEFF行号,原因\n");
    for (const RowNote &n : refusals)
        text += QStringLiteral("%1,\"%2\"\n").arg(n.row).arg(QString(n.text).replace(u'"', QStringLiteral("\"\"")));
    out.write(text.toUtf8());
}

} // namespace

ImportResult runImport(Database &db, const QString &path, const ImportOptions &options)
{
    ImportResult result;
    const std::unique_ptr<KindImport> kind = importFor(db, options);
    const QList<ImportField> &fields = importFields(options.kind);
    for (const ImportField &field : fields)
        result.previewFields << field.name;
    // Rows are checked a page at a time: what a page asks the database is read
    // at once, and a long sheet is never held whole.
    constexpr int kPage = 1000;
    QList<Row> page;
    // prefetch sees the whole page before any row is checked. A Refusal thrown by check refuses
    // just that row, and warnings gathered before the throw are still recorded.
    const auto checkPage = [&] {
        kind->prefetch(page);
        for (const Row &row : page) {
            QStringList warnings;
            try {
                kind->check(row, warnings);
                // The preview keeps the cells of the first 20 rows that pass, in field order.
                if (result.preview.size() < 20)
                    result.preview << row.cells;
            } catch (const Refusal &r) {
                result.refusals.append({row.number, r.text});
            }
            for (const QString &w : warnings)
                result.warnings.append({row.number, w});
        }
        page.clear();
    };
    // The entries follow the order of fields, so cells[i] of a built Row belongs to field i.
    QList<int> columnOfField; // the sheet's column of each field, -1 for none
    readSheet(path, options.sheet, [&](int rowNumber, const QStringList &cells) {
        // The first row the reader passes on is taken as the header and is not counted in
        // rowsRead.
        if (result.header.isEmpty()) {
            result.header = cells;
            result.columnOf = matchColumns(cells, options);
            for (const ImportField &field : fields)
                columnOfField << result.columnOf.value(field.name, -1);
            return true;
        }
        ++result.rowsRead;
        Row row{rowNumber, &fields, {}};
        row.cells.reserve(fields.size());
        for (int column : columnOfField)
            row.cells << (column < 0 ? QString() : cells.value(column).trimmed());
        page.append(std::move(row));
        if (page.size() >= kPage)
            checkPage();
        return true;
    });
    // This checks the last partial page, and it runs harmlessly on an empty one.
    checkPage();
    if (result.header.isEmpty())
        throw SheetError(QStringLiteral("文件中没有数据。"));
    result.rowsPassed = kind->passed();
    // A dry run, or refusals without skipRefused, returns the counts and preview without writing
    // anything.
    if (options.dryRun || (!result.refusals.isEmpty() && !options.skipRefused))
        return result;
    runTransaction(db, [&] { kind->write(); });
    result.rowsWritten = kind->accepted();
    result.written = true;
    // The refusals file is produced only after rows were written with some of them refused.
    if (!result.refusals.isEmpty())
        writeRefusals(path, result.refusals);
    return result;
}

} // namespace importer
