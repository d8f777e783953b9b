# Stock status, stock count and price lists.
