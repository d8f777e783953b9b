#pragma once
// A column of a money or number bill's line grid, as the bill kinds describe it.
#include <QString>

struct LineColumn {
    QString field;
    QString caption;
    bool visible = true;
    bool ellipsis = false; // the cell's button opens a picker
    bool summed = false;   // an amount, summed in the footer
    bool readOnly = false;
};
