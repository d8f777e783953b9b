#pragma once
// A believable shop to try the program on: base data, then three months of
// bills saved through the bills' own save code, so stock, cost layers and
// balances agree with the bills. The same seed always gives the same shop.
class Database;

// Fills a database that holds no goods yet; returns the number of bills saved.
int generateDemoShop(Database &db, unsigned seed);
