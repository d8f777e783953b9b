#pragma once
// Fills a new database with a shop of a chosen size: goods with and without
// IMEI, partners, staff, several warehouses, and years of purchases and sales
// saved through the same code as the bill windows.
#include <QDate>
#include <QString>

class Database;

struct ShopSize {
    int goods = 200;
    int partners = 40;
    int clerks = 12;
    int warehouses = 4;
    int purchases = 300; // bills
    int sales = 600;     // bills
    int linesPerBill = 4;
};

void generateShop(Database &db, const ShopSize &size, unsigned seed = 1);
// Adds plain (non-IMEI) stock of every goods in the first warehouse, enough for
// `units` more units of each to be sold.
void topUpPlainStock(Database &db, int units);

// A large shop for the report benches, written in bulk: about `lines` bill
// lines of all fourteen bill kinds over `years` years (four lines a bill).
// The stock tables are not filled.
struct BulkShopSize {
    int lines = 1000000;
    int years = 3;
    int warehouses = 12;
    int partners = 400;
    int clerks = 20;
    int goods = 1000;
};
void generateBulkShop(Database &db, const BulkShopSize &size, unsigned seed = 1);

// Repair tickets written in bulk, a thousand a day up to and including lastDay,
// numbered "00000001" on; the last month's and one in twenty of the rest open.
void generateTickets(Database &db, int tickets, const QDate &lastDay, unsigned seed = 1);
