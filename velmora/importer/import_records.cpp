// Goods, partners and staff: records of one table each, checked by the setup
// windows' rules and written in one statement per table.
#include "import_rows.h"

#include "money.h"
#include "record_rules.h"

namespace importer {

namespace {

// The record's own key and name, checked as the setup windows check them:
// against the stored keys (read for the page) and the rows before it.
void checkKey(const store::RecordRule &rule, const Row &row, const QSet<QString> &stored, const QSet<QString> &seen)
{
    // Refusals come in this order: no id, no name, then an id already stored or already taken by
    // an earlier accepted row. Callers add to seen only after a row passes every check, so a
    // refused row's id does not block a later row.
    const QString id = row[rule.idColumn];
    if (id.isEmpty())
        throw Refusal{rule.noId};
    if (row[rule.nameColumn].isEmpty())
        throw Refusal{rule.noName};
    if (stored.contains(id) || seen.contains(id))
        throw Refusal{rule.idTaken};
}

// A plain text column and its caption in refusals.
struct TextColumn {
    QString column, caption;
};
using TextColumns = QList<TextColumn>;

// Column names are read as Latin-1 and captions as UTF-8. Callers build each list once, in a
// static.
TextColumns textColumns(std::initializer_list<std::pair<const char *, const char *>> columns)
{
    TextColumns out;
    for (const auto &[column, caption] : columns)
        out.append({QString::fromLatin1(column), QString::fromUtf8(caption)});
    return out;
}

// Plain text columns, each within its width; empty ones are left out.
void addTexts(Record &r, const QString &table, const Row &row, const TextColumns &columns)
{
    // The width is checked even for an empty cell, which always passes. An empty cell adds
    // nothing, so insertRecords leaves that column null in its row.
    for (const TextColumn &c : columns) {
        const QString text = row[c.column];
        requireWidth(table, c.column, c.caption, text);
        if (!text.isEmpty())
            r.append({c.column, text});
    }
}

// Shared by goods, partners and staff. check appends one Record per accepted row to records_, and
// write inserts them all into table_ through a single insertRecords call.
class Records : public KindImport
{
public:
    Records(Database &db, QString table, const store::RecordRule &rule) : db_(db), table_(std::move(table)), rule_(rule) {}
    // stored_ is rebuilt for each page and holds only those of the page's ids already in the
    // table. seen_, by contrast, keeps growing over the whole file. A page with no ids clears
    // stored_ and asks nothing.
    void prefetch(const QList<Row> &rows) override
    {
        QStringList ids;
        for (const Row &r : rows)
            if (!r[rule_.idColumn].isEmpty())
                ids << r[rule_.idColumn];
        stored_.clear();
        if (ids.isEmpty())
            return;
        const RowSet rs = readForKeys(db_, QStringLiteral("SELECT %1 FROM %2 WHERE %1 IN (SELECT V FROM %3)").arg(rule_.idColumn, table_),
                                      ids);
        for (int i = 0; i < rs.size(); ++i)
            stored_.insert(sqlvalue::toString(rs.value(i, 0)));
    }
    // The records with what only the write knows (the ids of names it adds);
    // a retried write starts again from the records as checked.
    void write() override
    {
        // completion supplies each record, by its index in records_, with the columns known only
        // once new names have been added.
        insertRecords(db_, table_, records_, [this](int i) { return completion(i); });
    }
    // By default nothing is added.
    virtual Record completion(int) const { return {}; }
    int accepted() const override { return int(records_.size()); }

protected:
    void checkKey(const Row &row) const { importer::checkKey(rule_, row, stored_, seen_); }

    Database &db_;
    QString table_;
    const store::RecordRule &rule_;
    QList<Record> records_;
    QSet<QString> seen_, stored_;
};

// A list of names with identity keys (configurations, duties): a name the
// shop lacks is added when the import is written.
class NamedIds
{
public:
    // Reads name → id at once. want queues each name the table lacks, once. write inserts the
    // queued names and reads again, so id() can answer for them.
    NamedIds(Database &db, QString table, QString id, QString name, QString caption)
        : db_(db), table_(std::move(table)), id_(std::move(id)), name_(std::move(name)), caption_(std::move(caption))
    {
        read();
    }
    void want(const QString &name)
    {
        requireWidth(table_, name_, caption_, name);
        if (!has(name) && !made_.contains(name))
            made_ << name;
    }
    void write()
    {
        for (const QString &n : made_)
            db_.exec(QStringLiteral("INSERT INTO %1(%2) VALUES(:n)").arg(table_, name_), {{QStringLiteral("n"), n}});
        // The table is re-read only when something was added, to pick up the ids it gave the new
        // names.
        if (!made_.isEmpty())
            read();
    }
    bool has(const QString &name) const { return ids_.contains(name); }
    // Gives a null QVariant for a name that is not known.
    QVariant id(const QString &name) const { return ids_.value(name); }

private:
    // Rows are read in id order and the first id seen for a name is kept, so a name stored twice
    // resolves to its lower id.
    void read()
    {
        ids_.clear();
        const RowSet rs = db_.query(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %2").arg(name_, id_, table_));
        for (int i = 0; i < rs.size(); ++i)
            if (!ids_.contains(rs.value(i, 0).toString()))
                ids_.insert(rs.value(i, 0).toString(), rs.value(i, 1));
    }
    Database &db_;
    QString table_, id_, name_, caption_;
    QHash<QString, QVariant> ids_;
    QStringList made_;
};

class Goods : public Records
{
public:
    // An unknown, non-empty file category stops the whole import with DbError instead of refusing
    // rows.
    Goods(Database &db, const ImportOptions &o)
        : Records(db, QStringLiteral("Merchandise"), store::goodsRule()),
          categories_(db, QStringLiteral("MerchandiseType"), QStringLiteral("MerchandiseTypeID"), QStringLiteral("MerchandiseTypeName"),
                      QStringLiteral("UpMerchandiseTypeID"), 50),
          configs_(db, QStringLiteral("Config"), QStringLiteral("ConfigID"), QStringLiteral("ConfigName"), QStringLiteral("配置"))
    {
        fileCategory_ = categories_.code(o.category);
        if (!o.category.isEmpty() && fileCategory_.isEmpty())
            throw DbError(QStringLiteral("没有商品类别“%1”。").arg(o.category));
    }

    void check(const Row &row, QStringList &) override
    {
        checkKey(row);
        Record r;
        static const TextColumns texts = textColumns(
            {{"MerchandiseID", "商品编号"}, {"MerchandiseName", "商品名称"}, {"Unit", "单位"}, {"Spec", "规格"},
             {"ProducingArea", "产地"}, {"Rank", "等级"}, {"Remark", "备注"}});
        addTexts(r, table_, row, texts);
        // A category the shop lacks is made under the file's category.
        const QString category = row[QStringLiteral("Category")];
        // A row that names a category uses it, and the category is made under the file's category
        // when the shop lacks it. A row without one takes the file's category. Only a row with no
        // category, in a file that gives none, ends with an empty code and is refused.
        const QString code = category.isEmpty() ? fileCategory_ : categories_.codeOrNew(category, fileCategory_);
        if (code.isEmpty())
            throw Refusal{QStringLiteral("不能在最高级增加商品资料。")};
        r.append({QStringLiteral("MerchandiseTypeID"), code});
        const QVariant magistral = yesNo(QStringLiteral("主推机型"), row[QStringLiteral("Magistral")]);
        // Magistral is always written, and is false when the cell is empty.
        r.append({QStringLiteral("Magistral"), magistral.isNull() ? false : magistral.toBool()});
        if (const QString config = row[QStringLiteral("Config")]; !config.isEmpty()) {
            configs_.want(config);
            // records_.size() before the append is this record's index, the same index completion
            // later receives.
            configOf_.insert(int(records_.size()), config);
        }
        // Added only after every check above has passed.
        seen_.insert(row[QStringLiteral("MerchandiseID")]);
        records_.append(std::move(r));
    }

    // Categories and configurations are written first, so the records' codes exist and configs_
    // holds the new ids before completion reads them.
    void write() override
    {
        categories_.write();
        configs_.write();
        Records::write();
    }
    Record completion(int i) const override
    {
        if (!configOf_.contains(i))
            return {};
        // The id is read at write time, after configs_.write() has re-read the table.
        return {{QStringLiteral("MerchandiseConfigID"), configs_.id(configOf_.value(i))}};
    }

private:
    LevelNames categories_;
    NamedIds configs_;
    QString fileCategory_;
    QHash<int, QString> configOf_; // record → configuration name
};

// A kind's position in this list gives its stored type: index 1, 客户, is written as 02.
const QStringList kPartnerKinds{QStringLiteral("供应商"), QStringLiteral("客户"), QStringLiteral("其它单位")};

class Partners : public Records
{
public:
    // An unknown, non-empty partner kind stops the whole import. An empty one leaves fileKind_ at
    // -1, so each row must name its kind.
    Partners(Database &db, const ImportOptions &o) : Records(db, QStringLiteral("Client"), store::partnerRule())
    {
        fileKind_ = kPartnerKinds.indexOf(o.partnerKind);
        if (!o.partnerKind.isEmpty() && fileKind_ < 0)
            throw DbError(QStringLiteral("单位类别应为供应商、客户或其它单位。"));
    }

    void check(const Row &row, QStringList &) override
    {
        const QString id = row[QStringLiteral("ClientID")];
        // The system partners are there in every shop.
        if (id == QLatin1String("1000") || id == QLatin1String("2000") || id == QLatin1String("3000")) {
            ++passed_;
            return;
        }
        checkKey(row);
        const QString kindText = row[QStringLiteral("ClientTypeID")];
        // A row's own kind wins over the file's. Text not in kPartnerKinds gives -1 and refuses
        // the row, even when the file gives a kind.
        const int kind = kindText.isEmpty() ? fileKind_ : int(kPartnerKinds.indexOf(kindText));
        if (kind < 0)
            throw Refusal{kindText.isEmpty() ? QStringLiteral("请指定单位类别（供应商、客户或其它单位）。")
                                             : QStringLiteral("单位类别应为供应商、客户或其它单位。")};
        Record r{{QStringLiteral("ClientTypeID"), QStringLiteral("0%1").arg(kind + 1)},
                 {QStringLiteral("CreateDate"), QDateTime::currentDateTime()}};
        static const TextColumns texts = textColumns(
            {{"ClientID", "单位编号"}, {"ClientName", "单位名称"}, {"Phone", "电话"}, {"Fax", "传真"}, {"LinkMan", "联系人"},
             {"LinkPhone", "联系人电话"}, {"Address", "地址"}, {"Http", "网址"}, {"Email", "Email"}, {"Bank", "开户银行"},
             {"BankAccount", "开户帐号"}, {"TaxAccount", "税号"}, {"Remark", "备注"}});
        addTexts(r, table_, row, texts);
        // 应收 or 应付 as the setup window starts a partner of that kind.
        const QString type = row[QStringLiteral("CostType")];
        // Suppliers (kind 0) default to 应付 and the other kinds to 应收. A non-empty cell overrides
        // that default.
        bool receivable = kind != 0;
        if (type == QStringLiteral("应收"))
            receivable = true;
        else if (type == QStringLiteral("应付"))
            receivable = false;
        else if (!type.isEmpty())
            throw Refusal{QStringLiteral("金额类别应为“应收”或“应付”。")};
        const QVariant opening = moneyValue(QStringLiteral("期初金额"), row[QStringLiteral("Cost")]);
        // An empty opening amount is stored as zero. Cost and FactCost both start at that amount,
        // and ClientUpper starts at zero.
        const QVariant amount = opening.isNull() ? QVariant::fromValue(Money()) : opening;
        r.append({QStringLiteral("CostType"), receivable});
        r.append({QStringLiteral("Cost"), amount});
        r.append({QStringLiteral("FactCost"), amount});
        r.append({QStringLiteral("ClientUpper"), QVariant::fromValue(Money())});
        seen_.insert(id);
        records_.append(std::move(r));
    }
    // The number of rows that were system partners.
    int passed() const override { return passed_; }

private:
    int fileKind_ = -1;
    int passed_ = 0;
};

class Staff : public Records
{
public:
    // As for goods, an unknown, non-empty file department stops the whole import.
    Staff(Database &db, const ImportOptions &o)
        : Records(db, QStringLiteral("Clerk"), store::staffRule()),
          departments_(db, QStringLiteral("CompanyConstruction"), QStringLiteral("DepartID"), QStringLiteral("DepartName"),
                       QStringLiteral("UpDepartID"), 15),
          duties_(db, QStringLiteral("Affair"), QStringLiteral("AffairID"), QStringLiteral("AffairName"), QStringLiteral("职务"))
    {
        fileDepartment_ = departments_.code(o.department);
        if (!o.department.isEmpty() && fileDepartment_.isEmpty())
            throw DbError(QStringLiteral("没有部门“%1”。").arg(o.department));
    }

    void check(const Row &row, QStringList &) override
    {
        checkKey(row);
        Record r;
        static const TextColumns texts = textColumns(
            {{"ClerkID", "员工代号"}, {"ClerkName", "员工姓名"}, {"Phone", "联系电话"}, {"IDcard", "身份证号"}, {"Address", "地址"},
             {"Email", "Email"}, {"Antecedents", "学历"}, {"Remark", "备注"}});
        addTexts(r, table_, row, texts);
        const QString sex = row[QStringLiteral("Sex")];
        if (!sex.isEmpty() && sex != QStringLiteral("男") && sex != QStringLiteral("女"))
            throw Refusal{QStringLiteral("性别应为“男”或“女”。")};
        // An empty cell is stored as 女.
        r.append({QStringLiteral("Sex"), sex.isEmpty() ? QStringLiteral("女") : sex});
        // Each date is added only when given. dateValue refuses text it cannot read.
        for (const auto &[column, caption] : {std::pair{"Birth", "出生年月"}, std::pair{"EntryDate", "入职日期"}})
            if (const QVariant d = dateValue(QString::fromUtf8(caption), row[QString::fromLatin1(column)]); !d.isNull())
                r.append({QString::fromLatin1(column), d});
        const QString department = row[QStringLiteral("Department")];
        // A department the shop lacks is made at the top level, not under the file's department.
        // Its null parent is stored by write() as an empty string.
        const QString code = department.isEmpty() ? fileDepartment_ : departments_.codeOrNew(department, QString());
        // Empty only when the row names no department and the file gives none.
        if (code.isEmpty())
            throw Refusal{QStringLiteral("不能在最高级增加员工资料。")};
        r.append({QStringLiteral("DepartID"), code});
        if (const QString duty = row[QStringLiteral("Duty")]; !duty.isEmpty()) {
            duties_.want(duty);
            dutyOf_.insert(int(records_.size()), duty);
        }
        seen_.insert(row[QStringLiteral("ClerkID")]);
        records_.append(std::move(r));
    }

    // Departments and duties are written first, for the same reason as goods.
    void write() override
    {
        departments_.write();
        duties_.write();
        Records::write();
    }
    // Adds AffairID to rows that named a duty, looked up after duties_.write() has read the new
    // ids.
    Record completion(int i) const override
    {
        if (!dutyOf_.contains(i))
            return {};
        return {{QStringLiteral("AffairID"), duties_.id(dutyOf_.value(i))}};
    }

private:
    LevelNames departments_;
    NamedIds duties_;
    QString fileDepartment_;
    QHash<int, QString> dutyOf_; // record → duty name
};

} // namespace

// Each kind's checker is made here. A constructor may throw DbError before any row is read.
std::unique_ptr<KindImport> goodsImport(Database &db, const ImportOptions &o) { return std::make_unique<Goods>(db, o); }
std::unique_ptr<KindImport> partnersImport(Database &db, const ImportOptions &o) { return std::make_unique<Partners>(db, o); }
std::unique_ptr<KindImport> staffImport(Database &db, const ImportOptions &o) { return std::make_unique<Staff>(db, o); }

} // namespace importer
