# Money statistics.
