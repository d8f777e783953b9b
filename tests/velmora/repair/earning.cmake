# Repair income and the parts and income lists.
