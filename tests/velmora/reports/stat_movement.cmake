# Stock movement, distribution, price adjustment and compensation.
