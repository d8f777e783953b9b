# Purchase and sales statistics.
