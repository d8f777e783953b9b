# The repair search.
