// The date-range entry of the search bar.
#include "date_range.h"
#include "list_window.h"

#include <QCheckBox>
#include <QDateEdit>
#include <gtest/gtest.h>

TEST(SearchBarDates, StartsTickedOnTodayAndReadsBothDates)
{
    SearchBar bar;
    bar.addText(QStringLiteral("名称："));
    const int i = bar.addDateRange(QStringLiteral("日期："));
    ASSERT_NE(bar.dates(i), nullptr);
    EXPECT_EQ(bar.dates(0), nullptr);
    EXPECT_TRUE(bar.ticked(i));
    EXPECT_EQ(bar.dates(i)->from(), QDate::currentDate());
    EXPECT_EQ(bar.dates(i)->to(), QDate::currentDate());
    bar.dates(i)->setDates(QDate(2026, 1, 2), QDate(2026, 3, 4));
    EXPECT_EQ(bar.dates(i)->toEdit->date(), QDate(2026, 3, 4));
    bar.check(i)->setChecked(false);
    EXPECT_FALSE(bar.dates(i)->ticked());
    EXPECT_TRUE(bar.text(i).isEmpty());
}
