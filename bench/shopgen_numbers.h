#pragma once
// Phone numbers in bulk for the number benches.
class Database;

struct NumberShopSize {
    int numbers = 100000;
    int years = 3;
    int warehouses = 8;
    int types = 6;
    int clerks = 12;
};
// Stock-in bills of fifty numbers spread over the years; after its stock-in a
// number may be moved once or twice, then sold or written off, and some are
// bought again. The stock tables hold what is left, where it was last moved.
void generateNumberShop(Database &db, const NumberShopSize &size, unsigned seed = 1);
