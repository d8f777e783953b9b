/*
 * Posts a whole bill's stock lines through a Poster that keeps, for one call, every head row,
 * batch and cost layer it has read. run checks the lines, locks the head rows (creating the
 * receipt and transfer-target heads that are missing), and reads a first page of batches, the
 * named handsets and the cost layers in one statement. It then walks the lines in order against
 * that in-memory picture, reading a further page only when a head runs out. Taken rows, lowered
 * amounts, head quantities and new batches and layers are collected on the way, and write sends
 * them at the end. Within a head, batches and layers stay paired by position: taking a row also
 * takes the head's oldest remaining layer, and putIn adds one of each.
 */
#include "stock_post.h"

#include "json_rows.h"
#include "text_width.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace store {

namespace {

using jsonrows::Column;
using jsonrows::Type;

// Batches and layers read per head at a time, oldest first: a line reads about
// what it uses, not every batch of a goods held in thousands.
constexpr int kPage = 64;

// Maps a null string to an empty one, so a missing IMEI or S/N is written as empty text rather
// than as a null value; the handset read in read() never matches an IMEI of ''.
QString text(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }

void requirePositive(int amount, const QString &imei)
{
    // A negative or zero amount would grow stock on an issue, and an IMEI line
    // of several units would part the head quantity from its handsets.
    if (amount <= 0)
        throw std::invalid_argument("stock line amount must be positive");
    if (!imei.isEmpty() && amount != 1)
        throw std::invalid_argument("an IMEI line holds exactly one unit");
}

// A detail row as the walk sees it; `added` >= 0 for a row this bill adds.
struct Batch {
    // The StockDetail RecordID; 0 for a row this bill adds.
    qlonglong id = 0;
    int amount = 0;
    // Index into newBatches_ for a bill-added row, -1 for a real row; takeRow and takeOut branch
    // on it.
    int added = -1;
};

struct NewBatch {
    qlonglong head = 0;
    QString imei, sn;
    int amount = 0;
    int colorId = 0;
    // Set when a later line of the same bill takes this batch; write skips it, so it never reaches
    // the table.
    bool dropped = false;
};

struct NewLayer {
    qlonglong head = 0;
    Money cost;
    bool dropped = false;
};

struct Head {
    qlonglong id = 0;
    int amount = 0, upper = 0, lower = 0;
    bool changed = false;
    // Real rows read, by RecordID; all rows up to rowsEnd are here but those
    // taken. Handset rows read by IMEI may lie beyond it.
    std::map<qlonglong, int> rows;
    // IMEI to RecordID for handsets read by name; the entry stays after its row is taken, which is
    // why handset() also checks rows.
    std::map<QString, qlonglong> handsets;
    // RecordID of the last row of the last full page; the next page is read after it.
    qlonglong rowsEnd = 0;
    // Set once a page came back short: every remaining real row is then in rows.
    bool allRows = false;
    QList<std::pair<qlonglong, Money>> layers; // real layers not yet taken, oldest first
    qlonglong layersEnd = 0;
    // As allRows, for layers: every real layer not yet taken is in layers.
    bool allLayers = false;
    // Indices into newBatches_ and newLayers_, in the order added; the n-th of each form a pair.
    QList<int> newRows, newLayers; // what this bill adds, after every real one
};

using HeadKey = std::pair<int, QString>;

class Poster {
public:
    Poster(Database &db, const StockPosting &p, StockWarnings *w)
        : db_(db), p_(p), warnings_(w), pg_(db.engine() == Engine::PostgreSQL)
    {
    }

    QList<Money> run(const QList<StockLine> &lines);

private:
    // statements
    QString src(const QList<Column> &columns, const QString &param, const QString &alias) const
    {
        return jsonrows::source(db_.engine(), columns, param, alias);
    }
    void lockHeads(const std::set<HeadKey> &keys, const std::set<HeadKey> &creatable);
    void lockRows(const std::set<HeadKey> &keys);
    void read(const QList<Head *> &paged, const QList<std::pair<Head *, QString>> &imeis, const QList<Head *> &costed);
    void write();

    // the walk
    Head *head(int store, const QString &goods);
    QList<Batch> oldestRows(Head &h, int amount);
    std::optional<Batch> handset(Head &h, const QString &imei);
    QList<Money> layerCosts(Head &h, qsizetype count);
    void takeRow(Head &h, const Batch &b);
    void takeLayer(Head &h);
    Money takeOut(Head *h, const StockLine &l, RefusalEnding ending, bool requireLayers,
                  QList<std::pair<int, Money>> *moved);
    void putIn(Head &h, const StockLine &l, int amount, Money cost);
    void warnUpper(const QString &name, int quantity, int upper)
    {
        if (warnings_ && exceedsStockUpper(quantity, upper))
            warnings_->stockWarning({StockWarning::Kind::AboveUpper, name, quantity, upper});
    }
    void warnLower(const QString &name, int quantity, int lower)
    {
        if (warnings_ && belowStockLower(quantity, lower))
            warnings_->stockWarning({StockWarning::Kind::BelowLower, name, quantity, lower});
    }

    Database &db_;
    const StockPosting &p_;
    StockWarnings *warnings_;
    bool pg_;
    std::map<HeadKey, Head> heads_;
    // Points into heads_; std::map never moves its nodes, so these pointers stay valid as further
    // heads are inserted.
    std::map<qlonglong, Head *> byId_;
    QList<NewBatch> newBatches_;
    QList<NewLayer> newLayers_;
    // RecordIDs that write deletes.
    QList<qlonglong> takenRows_, takenLayers_;
    // Every real row taken so far, so that a later page or handset read does not put it back into
    // rows.
    std::set<qlonglong> taken_;
    // Real rows partly taken, with their new amount; a row later taken whole is removed from here.
    std::map<qlonglong, int> lowered_;
};

// Locks and loads the head rows (NumberType NULL) of the given keys; a key with no head row is
// left out of heads_, and head() then returns nullptr for it.
void Poster::lockRows(const std::set<HeadKey> &keys)
{
    QList<QVariantList> rows;
    for (const auto &[store, goods] : keys)
        rows.append(QVariantList{goods, store});
    // Locked in one order by every saver: warehouse, then goods by bytes.
    const QString keySource =
        src({{QStringLiteral("g"), Type::Text}, {QStringLiteral("s"), Type::Int}}, QStringLiteral("P_Heads"), QStringLiteral("K"));
    // SQLite is told to walk the keys and look each head up by its index (it
    // would rather scan the warehouse); it has no row locks to order.
    const QString sql =
        pg_ ? QStringLiteral("SELECT RecordID, MerchandiseID, StorehouseID, StockAmount, StockUpper, StockLower FROM StockMaster "
                             "WHERE NumberType IS NULL AND (StorehouseID, MerchandiseID) IN (SELECT K.s, K.g FROM %1) "
                             "ORDER BY StorehouseID, MerchandiseID COLLATE \"C\"%2")
                  .arg(keySource, db_.dialect().forUpdate())
            : QStringLiteral("SELECT M.RecordID, M.MerchandiseID, M.StorehouseID, M.StockAmount, M.StockUpper, M.StockLower "
                             "FROM %1 CROSS JOIN StockMaster M WHERE M.MerchandiseID = K.g AND M.StorehouseID = K.s "
                             "AND M.NumberType IS NULL")
                  .arg(keySource);
    const RowSet rs = db_.query(sql, {{QStringLiteral("P_Heads"), jsonrows::encode(rows)}});
    for (const QVariantList &r : rs.rows) {
        // Keyed from the result, not from the input, so only heads actually found enter heads_ and
        // byId_.
        Head &h = heads_[{int(sqlvalue::toInt(r.at(2))), sqlvalue::toString(r.at(1))}];
        h.id = sqlvalue::toInt(r.at(0));
        h.amount = int(sqlvalue::toInt(r.at(3)));
        h.upper = int(sqlvalue::toInt(r.at(4)));
        h.lower = int(sqlvalue::toInt(r.at(5)));
        byId_[h.id] = &h;
    }
}

// Locks every head, then inserts the creatable heads still missing with zero stock and locks those
// too; a key still not found after that raises DbError.
void Poster::lockHeads(const std::set<HeadKey> &keys, const std::set<HeadKey> &creatable)
{
    lockRows(keys);
    std::set<HeadKey> missing;
    for (const HeadKey &k : creatable)
        if (!heads_.count(k))
            missing.insert(k);
    if (missing.empty())
        return;
    // A locking read does not see a head row another open transaction is
    // inserting, the unique index does: the insert waits for that transaction
    // and then leaves the row to it.
    QList<QVariantList> rows;
    for (const auto &[store, goods] : missing)
        rows.append(QVariantList{goods, store});
    db_.exec(QStringLiteral("INSERT INTO StockMaster(MerchandiseID, StorehouseID, StockAmount) SELECT K.g, K.s, 0 FROM %1 "
                            "WHERE NOT EXISTS (SELECT 1 FROM StockMaster M WHERE M.MerchandiseID = K.g AND M.StorehouseID = K.s "
                            "AND M.NumberType IS NULL) ORDER BY K.s, K.g%2 "
                            "ON CONFLICT (MerchandiseID, StorehouseID) WHERE NumberType IS NULL DO NOTHING")
                 .arg(src({{QStringLiteral("g"), Type::Text}, {QStringLiteral("s"), Type::Int}}, QStringLiteral("P_Heads"), QStringLiteral("K")),
                      pg_ ? QStringLiteral(" COLLATE \"C\"") : QString()),
             {{QStringLiteral("P_Heads"), jsonrows::encode(rows)}});
    // The second locking read picks up both the rows just inserted and those the conflict left to
    // another transaction.
    lockRows(missing);
    for (const HeadKey &k : missing)
        if (!heads_.count(k))
            throw DbError(QStringLiteral("stock head row for %1 could not be created").arg(k.second));
}

// One statement: a page of the oldest rows of each head in `paged` after what
// it has read, the handset rows the IMEI lines name, and a page of the oldest
// cost layers of each head in `costed`.
void Poster::read(const QList<Head *> &paged, const QList<std::pair<Head *, QString>> &imeis, const QList<Head *> &costed)
{
    // The page and handset parts go in whenever either list has entries; an empty list only yields
    // no rows from its part.
    const bool rows = !paged.isEmpty() || !imeis.isEmpty();
    QStringList parts;
    Params params;
    if (rows) {
        QList<QVariantList> pages, named;
        for (Head *h : paged)
            pages.append(QVariantList{h->id, h->rowsEnd});
        for (const auto &[h, imei] : imeis)
            named.append(QVariantList{h->id, imei});
        const QString pageSrc = src({{QStringLiteral("h"), Type::Int}, {QStringLiteral("a"), Type::Int}}, QStringLiteral("P_Pages"), QStringLiteral("P"));
        // SQLite has no LATERAL, so each head's page of RecordIDs is picked by this correlated
        // subquery instead.
        const QString oldest = QStringLiteral("SELECT RecordID FROM StockDetail WHERE OrderID = P.h AND RecordID > P.a ORDER BY RecordID LIMIT %1").arg(kPage);
        parts << (pg_ ? QStringLiteral("SELECT 0 AS K, D.OrderID, D.RecordID, D.Amount, D.IMEI, CAST(NULL AS NUMERIC) AS InCost FROM %1 "
                                       "CROSS JOIN LATERAL (SELECT OrderID, RecordID, Amount, IMEI FROM StockDetail WHERE OrderID = P.h "
                                       "AND RecordID > P.a ORDER BY RecordID LIMIT %2) D")
                            .arg(pageSrc)
                            .arg(kPage)
                      : QStringLiteral("SELECT 0 AS K, D.OrderID, D.RecordID, D.Amount, D.IMEI, NULL AS InCost FROM %1 "
                                       "CROSS JOIN StockDetail D WHERE D.RecordID IN (%2)")
                            .arg(pageSrc, oldest));
        // Kind 1: the detail rows of the named handsets, wherever they lie in RecordID order; a
        // blank IMEI never matches.
        parts << QStringLiteral("SELECT 1, D.OrderID, D.RecordID, D.Amount, D.IMEI, NULL FROM %1 JOIN StockDetail D "
                                "ON D.IMEI = Q.i AND D.IMEI <> '' AND D.OrderID = Q.h")
                     .arg(src({{QStringLiteral("h"), Type::Int}, {QStringLiteral("i"), Type::Text}}, QStringLiteral("P_Imeis"), QStringLiteral("Q")));
        params << Param{QStringLiteral("P_Pages"), jsonrows::encode(pages)} << Param{QStringLiteral("P_Imeis"), jsonrows::encode(named)};
    }
    if (!costed.isEmpty()) {
        QList<QVariantList> heads;
        for (Head *h : costed)
            heads.append(QVariantList{h->id, h->layersEnd});
        const QString layerSrc = src({{QStringLiteral("h"), Type::Int}, {QStringLiteral("a"), Type::Int}}, QStringLiteral("P_Layers"), QStringLiteral("L"));
        parts << (pg_ ? QStringLiteral("SELECT 2, C.OrderID, C.RecordID, NULL, NULL, C.InCost FROM %1 CROSS JOIN LATERAL (SELECT OrderID, "
                                       "RecordID, InCost FROM StockCost WHERE OrderID = L.h AND RecordID > L.a ORDER BY RecordID LIMIT %2) C")
                            .arg(layerSrc)
                            .arg(kPage)
                      : QStringLiteral("SELECT 2, C.OrderID, C.RecordID, NULL, NULL, C.InCost FROM %1 CROSS JOIN StockCost C WHERE "
                                       "C.RecordID IN (SELECT RecordID FROM StockCost WHERE OrderID = L.h AND RecordID > L.a "
                                       "ORDER BY RecordID LIMIT %2)")
                            .arg(layerSrc)
                            .arg(kPage));
        params << Param{QStringLiteral("P_Layers"), jsonrows::encode(heads)};
    }
    if (parts.isEmpty())
        return;
    // The parts go in one UNION ALL; the first column tells page rows (0), handset rows (1) and
    // layers (2) apart.
    const RowSet rs = db_.query(parts.join(QStringLiteral(" UNION ALL ")), params);

    std::map<Head *, int> counted, layersCounted;
    std::map<Head *, qlonglong> last;
    QList<std::tuple<Head *, qlonglong, Money>> layers;
    for (const QVariantList &r : rs.rows) {
        Head *h = byId_.at(sqlvalue::toInt(r.at(1)));
        const qlonglong id = sqlvalue::toInt(r.at(2));
        switch (sqlvalue::toInt(r.at(0))) {
        // Layers are gathered and sorted below, since UNION ALL promises no order.
        case 2:
            layers.append({h, id, Money::fromVariant(r.at(5))});
            ++layersCounted[h];
            continue;
        case 1:
            h->handsets[sqlvalue::toString(r.at(4))] = id;
            break;
        default:
            ++counted[h];
            last[h] = std::max(last[h], id);
        }
        // A row taken by an earlier line is not put back; emplace also leaves an amount already
        // lowered in rows as it is.
        if (!taken_.count(id))
            h->rows.emplace(id, int(sqlvalue::toInt(r.at(3))));
    }
    // A short page means the head has no further real rows; a full page moves rowsEnd to its last
    // id. Example: a head of 70 rows reads 64 first, then 6, and the second read sets allRows.
    for (Head *h : paged) {
        if (counted[h] < kPage)
            h->allRows = true;
        else
            h->rowsEnd = last[h];
    }
    // A head's layers are taken oldest first: in the order of their numbers.
    std::sort(layers.begin(), layers.end(), [](const auto &a, const auto &b) {
        return std::get<0>(a)->id != std::get<0>(b)->id ? std::get<0>(a)->id < std::get<0>(b)->id : std::get<1>(a) < std::get<1>(b);
    });
    // Each read continues after layersEnd, so the new layers are newer than those already held and
    // are appended after them.
    for (const auto &[h, id, cost] : layers) {
        h->layers.append({id, cost});
        h->layersEnd = std::max(h->layersEnd, id);
    }
    for (Head *h : costed)
        if (layersCounted[h] < kPage)
            h->allLayers = true;
}

// nullptr when lockHeads neither found nor created a head for this warehouse and goods.
Head *Poster::head(int store, const QString &goods)
{
    const auto it = heads_.find({store, goods});
    return it == heads_.end() ? nullptr : &it->second;
}

// The oldest rows covering `amount` units, as the walk takes them: real rows
// first (read a page further when the known ones run out), then the bill's own.
QList<Batch> Poster::oldestRows(Head &h, int amount)
{
    QList<Batch> out;
    int covered = 0;
    qlonglong after = 0;
    // Ends early only when all real rows are read; the bill's own rows are added next, and the
    // result may still cover fewer units than amount.
    while (covered < amount) {
        auto it = h.rows.upper_bound(after);
        // A row beyond rowsEnd was read by IMEI, and older unread rows may come before it, so
        // another page is read first.
        if (it != h.rows.end() && (h.allRows || it->first <= h.rowsEnd)) {
            out.append({it->first, it->second});
            covered += it->second;
            after = it->first;
            continue;
        }
        if (h.allRows)
            break;
        // `after` is kept, so the walk resumes at the same place with the new page.
        read({&h}, {}, {});
    }
    for (qsizetype i = 0; i < h.newRows.size() && covered < amount; ++i) {
        const NewBatch &n = newBatches_.at(h.newRows.at(i));
        // Bill-added rows are newer than every real one, so they come last, marked by id 0 and
        // their index.
        out.append({0, n.amount, h.newRows.at(i)});
        covered += n.amount;
    }
    return out;
}

// The handset's row among the real rows still held, else among the rows this bill added; nullopt
// when it was taken or never there.
std::optional<Batch> Poster::handset(Head &h, const QString &imei)
{
    const auto it = h.handsets.find(imei);
    if (it != h.handsets.end()) {
        // The row may be gone from rows because an earlier line took it.
        const auto row = h.rows.find(it->second);
        if (row != h.rows.end())
            return Batch{row->first, row->second};
    }
    for (int i : h.newRows)
        if (newBatches_.at(i).imei == imei)
            return Batch{0, newBatches_.at(i).amount, i};
    return std::nullopt;
}

// The unit costs of the `count` oldest layers not yet taken.
QList<Money> Poster::layerCosts(Head &h, qsizetype count)
{
    // Reads pages until count layers are known or none remain.
    while (h.layers.size() < count && !h.allLayers)
        read({}, {}, {&h});
    QList<Money> out;
    for (qsizetype i = 0; i < h.layers.size() && out.size() < count; ++i)
        out.append(h.layers.at(i).second);
    // The bill's new layers count only once every real layer is read, as they come after all real
    // ones.
    for (qsizetype i = 0; h.allLayers && i < h.newLayers.size() && out.size() < count; ++i)
        out.append(newLayers_.at(h.newLayers.at(i)).cost);
    return out;
}

// A row leaves and with it the head's oldest layer: a layer goes only with a row.
void Poster::takeRow(Head &h, const Batch &b)
{
    if (b.added >= 0) {
        newBatches_[b.added].dropped = true;
        h.newRows.removeOne(b.added);
    } else {
        h.rows.erase(b.id);
        // A row taken whole after an earlier line lowered it must not be updated as well.
        lowered_.erase(b.id);
        takenRows_.append(b.id);
        taken_.insert(b.id);
    }
    takeLayer(h);
}

void Poster::takeLayer(Head &h)
{
    // Ensures the oldest real layer is loaded, or that none is left, before choosing which layer
    // goes.
    layerCosts(h, 1);
    if (!h.layers.isEmpty()) {
        takenLayers_.append(h.layers.takeFirst().first);
    } else if (h.allLayers && !h.newLayers.isEmpty()) {
        newLayers_[h.newLayers.takeFirst()].dropped = true;
    }
}

Money Poster::takeOut(Head *h, const StockLine &l, RefusalEnding ending, bool requireLayers,
                      QList<std::pair<int, Money>> *moved)
{
    // Built once, since every no-stock refusal below uses the same text.
    const QString refusal = noStockMessage(l.goodsName, l.imei, ending);
    if (!h)
        throw StockRefusal(refusal);
    QList<Batch> touched;
    if (!l.imei.isEmpty()) {
        if (const std::optional<Batch> b = handset(*h, l.imei))
            touched.append(*b);
    } else {
        touched = oldestRows(*h, l.amount);
    }
    // A refusal leaves run before write, so nothing of the bill reaches the tables.
    if (touched.isEmpty())
        throw StockRefusal(refusal);
    // The purchase-return rule, checked before any quantity changes.
    if (requireLayers && layerCosts(*h, 1).isEmpty())
        throw StockRefusal(refusal);
    // Checked only after rows were found, so the no-stock refusal comes before the too-little one.
    if (h->amount < l.amount)
        throw StockRefusal(tooLittleStockMessage(l.goodsName));
    h->amount -= l.amount;
    h->changed = true;
    warnLower(l.goodsName, h->amount, h->lower);

    // The i-th touched batch pairs with the i-th oldest layer not yet taken.
    const QList<Money> costs = layerCosts(*h, touched.size());
    QList<int> amounts;
    for (const Batch &b : touched)
        amounts.append(b.amount);
    // The cost is reckoned before any row or layer is taken.
    const Money cost = LineOutCost(costs, amounts, l.amount, l.imei);
    if (!l.imei.isEmpty()) {
        // moved records (units, unit cost) for each layer used, from which a transfer rebuilds the
        // units in the target.
        moved->append({1, costs.value(0)});
        takeRow(*h, touched.first());
        return cost;
    }
    int remaining = l.amount;
    for (qsizetype i = 0; i < touched.size() && remaining > 0; ++i) {
        const Batch &b = touched.at(i);
        // Example: batches of 3 and 5 with layers 10 and 12, amount 4: the first batch goes whole
        // with (3, 10), the second is lowered to 4 with (1, 12), and its layer stays.
        if (remaining < b.amount) {
            moved->append({remaining, costs.value(i)});
            if (b.added >= 0)
                newBatches_[b.added].amount -= remaining;
            else
                h->rows[b.id] = lowered_[b.id] = b.amount - remaining;
            break;
        }
        moved->append({b.amount, costs.value(i)});
        remaining -= b.amount;
        takeRow(*h, b);
    }
    return cost;
}

// Adds a batch and its layer at the same position within the head, keeping the pairing that
// takeRow relies on.
void Poster::putIn(Head &h, const StockLine &l, int amount, Money cost)
{
    h.newRows.append(int(newBatches_.size()));
    newBatches_.append({h.id, l.imei, l.sn, amount, l.colorId});
    h.newLayers.append(int(newLayers_.size()));
    newLayers_.append({h.id, cost});
}

QList<Money> Poster::run(const QList<StockLine> &lines)
{
    const bool in = p_.direction == StockDirection::In, move = p_.direction == StockDirection::Move;
    std::set<HeadKey> keys, creatable;
    for (const StockLine &l : lines) {
        requirePositive(l.amount, l.imei); // nonsense is no refusal: nothing may be touched first
        keys.insert({p_.storehouseId, l.merchandiseId});
        // A receipt may create its warehouse's head; a transfer creates the target head, never the
        // source.
        if (in)
            creatable.insert({p_.storehouseId, l.merchandiseId});
        if (move) {
            keys.insert({p_.toStorehouseId, l.merchandiseId});
            creatable.insert({p_.toStorehouseId, l.merchandiseId});
        }
    }
    lockHeads(keys, creatable);

    if (!in) {
        // Read after the lock: what another bill took before it is gone.
        std::set<Head *> paged, costed;
        QList<std::pair<Head *, QString>> imeis;
        for (const StockLine &l : lines)
            if (Head *h = head(p_.storehouseId, l.merchandiseId)) {
                // Every issue head gets a first layer page; plain lines also get a first row page,
                // IMEI lines their handset rows.
                costed.insert(h);
                if (l.imei.isEmpty())
                    paged.insert(h);
                else
                    imeis.append({h, l.imei});
            }
        // With no source head found, every line refuses in the walk, so nothing needs reading.
        if (!costed.empty())
            read(QList<Head *>(paged.begin(), paged.end()), imeis, QList<Head *>(costed.begin(), costed.end()));
    }

    QList<Money> costs;
    for (const StockLine &l : lines) {
        Head *source = head(p_.storehouseId, l.merchandiseId);
        if (in) {
            // A receipt head always exists here, since lockHeads created any that were missing.
            source->amount += l.amount;
            source->changed = true;
            putIn(*source, l, l.amount, l.inCost);
            warnUpper(l.goodsName, source->amount, source->upper);
            costs.append(Money());
            continue;
        }
        QList<std::pair<int, Money>> moved;
        if (!move) {
            costs.append(takeOut(source, l, p_.options.ending, p_.options.requireCostLayers, &moved));
            continue;
        }
        // A transfer's refusal wording is fixed and does not require cost layers.
        takeOut(source, l, RefusalEnding::TwoBlanks, false, &moved);
        // The target head exists, as it was creatable.
        Head &target = *head(p_.toStorehouseId, l.merchandiseId);
        target.amount += l.amount;
        target.changed = true;
        Money total;
        // Each source layer becomes one target batch and layer. With moved (3, 10) and (1, 12),
        // total is 3 × 10 + 1 × 12 = 42.
        for (const auto &[amount, cost] : moved) {
            putIn(target, l, amount, cost);
            total += cost * amount;
        }
        warnUpper(l.goodsName, target.amount, target.upper);
        costs.append(total);
    }
    // Reached only when no line refused; everything collected goes out in one batch of statements.
    write();
    return costs;
}

void Poster::write()
{
    const QList<Column> idOnly{{QStringLiteral("id"), Type::Int}};
    const QList<Column> idAmount{{QStringLiteral("id"), Type::Int}, {QStringLiteral("a"), Type::Int}};
    auto ids = [](const QList<qlonglong> &list) {
        QList<QVariantList> rows;
        for (qlonglong id : list)
            rows.append(QVariantList{id});
        return jsonrows::encode(rows);
    };
    // Rows leave and change before rows come: a handset moved keeps its IMEI,
    // which is unique. No row is both taken and lowered.
    QList<std::pair<QString, Param>> changes;
    if (!takenRows_.isEmpty())
        changes.append({QStringLiteral("DELETE FROM StockDetail WHERE RecordID IN (SELECT X.id FROM %1)")
                            .arg(src(idOnly, QStringLiteral("P_TakenRows"), QStringLiteral("X"))),
                        {QStringLiteral("P_TakenRows"), ids(takenRows_)}});
    // Taken layers are deleted by RecordID, so the oldest-first order of the layers left is
    // unchanged.
    if (!takenLayers_.isEmpty())
        changes.append({QStringLiteral("DELETE FROM StockCost WHERE RecordID IN (SELECT X.id FROM %1)")
                            .arg(src(idOnly, QStringLiteral("P_TakenLayers"), QStringLiteral("X"))),
                        {QStringLiteral("P_TakenLayers"), ids(takenLayers_)}});
    if (!lowered_.empty()) {
        QList<QVariantList> rows;
        for (const auto &[id, amount] : lowered_)
            rows.append(QVariantList{id, amount});
        changes.append({QStringLiteral("UPDATE StockDetail SET Amount = X.a FROM %1 WHERE StockDetail.RecordID = X.id")
                            .arg(src(idAmount, QStringLiteral("P_Lowered"), QStringLiteral("X"))),
                        {QStringLiteral("P_Lowered"), jsonrows::encode(rows)}});
    }
    QList<QVariantList> changed;
    for (const auto &[key, h] : heads_)
        if (h.changed)
            changed.append(QVariantList{h.id, h.amount});
    // Only heads a line changed are written; heads just locked or created keep their stored
    // quantity.
    if (!changed.isEmpty())
        changes.append({QStringLiteral("UPDATE StockMaster SET StockAmount = X.a FROM %1 WHERE StockMaster.RecordID = X.id")
                            .arg(src(idAmount, QStringLiteral("P_Heads"), QStringLiteral("X"))),
                        {QStringLiteral("P_Heads"), jsonrows::encode(changed)}});
    // Every change but the last becomes a data-modifying WITH part returning 1; the last is the
    // main statement, and all parameters are passed with it.
    if (pg_ && changes.size() > 1) {
        // One round trip: the server runs each change of a WITH to completion,
        // all on the statement's snapshot, and they touch different rows.
        QStringList with;
        Params params;
        for (qsizetype i = 0; i + 1 < changes.size(); ++i)
            with << QStringLiteral("C%1 AS (%2 RETURNING 1)").arg(i).arg(changes[i].first);
        for (const auto &[sql, param] : changes)
            params.append(param);
        db_.exec(QStringLiteral("WITH ") + with.join(QStringLiteral(", ")) + QLatin1Char(' ') + changes.last().first, params);
    } else {
        // On SQLite, or with a single change, each statement runs on its own in the same order.
        for (const auto &[sql, param] : changes)
            db_.exec(sql, {param});
    }
    // In bill order, so that a head's n-th new row and its n-th new layer are
    // numbered alike.
    QList<QVariantList> batches, layers;
    for (const NewBatch &b : newBatches_)
        if (!b.dropped)
            batches.append(QVariantList{b.head, text(b.imei), text(b.sn), b.amount, b.colorId > 0 ? QVariant(b.colorId) : QVariant()});
    for (const NewLayer &l : newLayers_)
        if (!l.dropped)
            layers.append(QVariantList{l.head, QVariant::fromValue(l.cost)});
    // New rows are inserted after the deletes and updates, in the caller's transaction.
    if (!batches.isEmpty())
        db_.exec(QStringLiteral("INSERT INTO StockDetail(OrderID, IMEI, SN, Amount, MerchandiseColorID) "
                                "SELECT X.h, X.i, X.s, X.a, X.c FROM %1 ORDER BY X.N")
                     .arg(src({{QStringLiteral("h"), Type::Int},
                               {QStringLiteral("i"), Type::Text},
                               {QStringLiteral("s"), Type::Text},
                               {QStringLiteral("a"), Type::Int},
                               {QStringLiteral("c"), Type::Int}},
                              QStringLiteral("P_Rows"), QStringLiteral("X"))),
                 {{QStringLiteral("P_Rows"), jsonrows::encode(batches)}});
    if (!layers.isEmpty())
        db_.exec(QStringLiteral("INSERT INTO StockCost(OrderID, InCost) SELECT X.h, X.c FROM %1 ORDER BY X.N")
                     .arg(src({{QStringLiteral("h"), Type::Int}, {QStringLiteral("c"), Type::Money}}, QStringLiteral("P_Rows"),
                              QStringLiteral("X"))),
                 {{QStringLiteral("P_Rows"), jsonrows::encode(layers)}});
}

} // namespace

// The trimmed goods IDs and IMEIs are what is checked, looked up and written.
QList<Money> PostStockLines(Database &db, const StockPosting &posting, const QList<StockLine> &lines, StockWarnings *warnings)
{
    QList<StockLine> trimmed = lines;
    for (StockLine &l : trimmed) {
        l.merchandiseId = l.merchandiseId.trimmed();
        l.imei = l.imei.trimmed();
    }
    // Text too wide is refused naming its column before anything is sent.
    QList<QVariantList> goods, handsets;
    for (const StockLine &l : trimmed) {
        goods.append(QVariantList{l.merchandiseId});
        handsets.append(QVariantList{l.imei, l.sn});
    }
    // Goods IDs are checked against StockMaster.MerchandiseID, IMEIs and S/Ns against
    // StockDetail's columns.
    textwidth::checkRows(QStringLiteral("StockMaster"), {QStringLiteral("MerchandiseID")}, goods);
    textwidth::checkRows(QStringLiteral("StockDetail"), {QStringLiteral("IMEI"), QStringLiteral("SN")}, handsets);
    // A fresh Poster per call, so its in-memory picture covers this bill's lines only.
    Poster poster(db, posting, warnings);
    return poster.run(trimmed);
}

} // namespace store
