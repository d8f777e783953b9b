/*
 * Tests for the repair parameter window, which keeps five phrase lists, each a one-column table
 * edited in its own grid. ParameterTest adds row counting and a way to focus list i, because Add
 * and Delete act on the list whose grid has the focus, while Save writes every list. kPhraseLists
 * gives each list's table, column and duplicate message, and tests index it by list number, so its
 * order must match the window's lists. Tests seed tables before open(), then use buttons, keys and
 * direct calls, and read the results back through last(), the dialog records and row counts.
 */
#include "dataset_model.h"
#include "ticket_fixture.h"

class ParameterTest : public RepairWindowTest<TFMaintain_parameter> {
protected:
    // Counts every row of the named table.
    int rows(const char *table) { return count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))); }
    // Makes list i the one whose grid has the focus.
    void focusList(int i) { focusOn(window->grid(i)->view()); }
};

struct PhraseCase {
    const char *table, *column, *message;
};
// Entry i belongs to window->list(i); the loops below read it for each of ListCount lists.
const PhraseCase kPhraseLists[] = {
    {"WGSM", "WGSM", "外观说明不能相同。"}, {"sjfj", "SJFJ", "手机附件不能相同。"},          {"gzxx", "GZXX", "故障现象不能相同。"},
    {"wxfs", "WXFS", "维修方式不能相同。"}, {"KHFWWD", "KHFWWD", "客户服务网点不能相同。"},
};

TEST_P(ParameterTest, ADuplicateNewOrChangedPhraseIsRefusedWithItsListsMessage)
{
    // Every list starts with two phrases before the window opens.
    for (const PhraseCase &c : kPhraseLists)
        db().exec(QStringLiteral("INSERT INTO %1(%2) VALUES('甲'), ('乙')").arg(QLatin1String(c.table), QLatin1String(c.column)));
    open();
    for (int i = 0; i < TFMaintain_parameter::ListCount; ++i) {
        const PhraseCase &c = kPhraseLists[i];
        SCOPED_TRACE(c.table);
        const QString column = QString::fromLatin1(c.column);
        DataSet *ds = window->list(i);
        const int before = rows(c.table);
        focusList(i);
        // A new row with a phrase the list has, after trimming.
        window->AddButton->click();
        // " 甲 " trims to a phrase the list has, so it is refused with a warning and the row stays
        // in Insert.
        ds->setValue(column, QStringLiteral(" 甲 "));
        window->SaveButton->click();
        EXPECT_EQ(last(), QString::fromUtf8(c.message));
        EXPECT_EQ(app->dialogs.asked.last().icon, MsgIcon::Warning);
        EXPECT_EQ(ds->state(), DataSet::State::Insert);
        ds->cancel();
        // An existing row changed to another's phrase.
        ASSERT_TRUE(ds->locate(column, QStringLiteral("乙")));
        // Moves to the second phrase and changes it to the first's, which is refused the same way.
        ds->setValue(column, QStringLiteral("甲"));
        window->SaveButton->click();
        EXPECT_EQ(last(), QString::fromUtf8(c.message));
        ds->cancel();
        // Unchanged, or changed only by spaces, is silent and stored trimmed.
        const int asked = int(app->dialogs.asked.size());
        // A trailing space only: the trimmed text matches the row itself, so there is one message,
        // success, no new row, and the value is stored without the space.
        ds->setValue(column, QStringLiteral("乙 "));
        window->SaveButton->click();
        EXPECT_EQ(int(app->dialogs.asked.size()), asked + 1);
        EXPECT_EQ(last(), QStringLiteral("保存成功。"));
        EXPECT_EQ(rows(c.table), before);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = '乙'").arg(QLatin1String(c.table), column)), 1);
    }
}

TEST_P(ParameterTest, SaveWritesEveryListsNewRowTogetherAndDropsBlankOnes)
{
    open();
    // wxfs already holds one row when the window opens, though the test seeded none.
    const int factory = rows("wxfs");
    EXPECT_EQ(factory, 1);
    // 增加 then 保存 without typing changes nothing.
    focusList(1);
    window->AddButton->click();
    window->SaveButton->click();
    EXPECT_EQ(rows("sjfj"), 0);
    EXPECT_EQ(window->list(1)->recordCount(), 0);

    for (int i = 0; i < TFMaintain_parameter::ListCount; ++i) {
        focusList(i);
        window->AddButton->click();
        // List 2 gets only spaces, which trim to nothing and are dropped; the others get " 新 ",
        // stored as 新.
        window->list(i)->setValue(QString::fromLatin1(kPhraseLists[i].column), i == 2 ? QStringLiteral("   ") : QStringLiteral(" 新 "));
    }
    window->SaveButton->click();
    EXPECT_EQ(last(), QStringLiteral("保存成功。"));
    for (int i = 0; i < TFMaintain_parameter::ListCount; ++i)
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = '新'")
                            .arg(QLatin1String(kPhraseLists[i].table), QLatin1String(kPhraseLists[i].column))),
                  i == 2 ? 0 : 1)
            << kPhraseLists[i].table;
    EXPECT_EQ(window->list(2)->recordCount(), 0);

    // One refused list stops the save before anything is written.
    for (int i : {0, 4}) {
        focusList(i);
        window->AddButton->click();
        window->list(i)->setValue(QString::fromLatin1(kPhraseLists[i].column), i == 0 ? QStringLiteral("旧") : QStringLiteral("新"));
    }
    window->SaveButton->click();
    EXPECT_EQ(last(), QStringLiteral("客户服务网点不能相同。"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM WGSM WHERE WGSM = '旧'")), 0);
    window->list(4)->cancel();
    window->list(0)->cancel();

    // A refusal of the server undoes the whole save; the lists show what is stored.
    refuse(QStringLiteral("sjfj"), QStringLiteral("INSERT"));
    for (int i : {0, 1}) {
        focusList(i);
        window->AddButton->click();
        window->list(i)->setValue(QString::fromLatin1(kPhraseLists[i].column), QStringLiteral("再"));
    }
    window->SaveButton->click();
    EXPECT_EQ(last(), QStringLiteral("手机附件不能相同。"));
    EXPECT_EQ(app->dialogs.asked.last().icon, MsgIcon::Information);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM WGSM WHERE WGSM = '再'")), 0);
    // Nothing typed is lost: both rows wait in editing for the next 保存.
    for (int i : {0, 1}) {
        EXPECT_EQ(window->list(i)->state(), DataSet::State::Insert) << i;
        EXPECT_EQ(window->list(i)->text(QString::fromLatin1(kPhraseLists[i].column)), QStringLiteral("再")) << i;
    }
    // Once the table takes inserts again, a second Save writes both waiting rows.
    allow(QStringLiteral("sjfj"));
    window->SaveButton->click();
    EXPECT_EQ(last(), QStringLiteral("保存成功。"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM WGSM WHERE WGSM = '再'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sjfj WHERE SJFJ = '再'")), 1);
}

// A row the server refuses, however the user leaves it: the list's message as
// information, and the typed row stays in editing.
TEST_P(ParameterTest, ARowTheServerRefusesIsToldAsInformationAndStaysInEditing)
{
    db().exec(QStringLiteral("INSERT INTO gzxx(GZXX) VALUES('不开机')"));
    open();
    refuse(QStringLiteral("gzxx"), QStringLiteral("INSERT"));
    DBGrid *grid = window->grid(2);
    DataSet *ds = window->list(2);
    focusList(2);
    window->AddButton->click();
    ds->setValue(QStringLiteral("GZXX"), QStringLiteral("花屏"));
    // Three ways to leave the typed row; each tries to store it and meets the server's refusal.
    const std::pair<const char *, std::function<void()>> ways[] = {
        {"增加", [this] { window->AddButton->click(); }},
        {"Insert", [grid] { QTest::keyClick(grid->view(), Qt::Key_Insert); }},
        {"another row", [grid] { grid->view()->setCurrentIndex(grid->model()->index(0, 0)); }},
    };
    for (const auto &[name, leave] : ways) {
        SCOPED_TRACE(name);
        // Cleared so that texts() holds only this attempt's messages, which must be exactly one.
        app->dialogs.asked.clear();
        leave();
        EXPECT_EQ(app->dialogs.texts(), QStringList{QStringLiteral("故障现象不能相同。")});
        EXPECT_EQ(app->dialogs.asked.value(0).icon, MsgIcon::Information);
        EXPECT_EQ(ds->state(), DataSet::State::Insert);
        EXPECT_EQ(ds->text(QStringLiteral("GZXX")), QStringLiteral("花屏"));
    }
    allow(QStringLiteral("gzxx"));
    window->SaveButton->click();
    EXPECT_EQ(last(), QStringLiteral("保存成功。"));
    // The seeded row plus the one typed.
    EXPECT_EQ(rows("gzxx"), 2);
}

TEST_P(ParameterTest, DeleteActsOnTheFocusedListAndQueryRightsDoNothing)
{
    db().exec(QStringLiteral("INSERT INTO gzxx(GZXX) VALUES('不开机')"));
    open();
    // An empty list: nothing asked.
    focusList(1);
    window->DeleteButton->click();
    EXPECT_TRUE(app->dialogs.asked.isEmpty());
    focusList(2);
    // Cancel keeps the row; the Delete key answered with OK then removes it, two questions in all.
    app->dialogs.answer(Answer::Cancel);
    window->DeleteButton->click();
    EXPECT_EQ(last(), QStringLiteral("是否确定删除？"));
    EXPECT_EQ(rows("gzxx"), 1);
    app->dialogs.answer(Answer::Ok);
    QTest::keyClick(window->grid(2)->view(), Qt::Key_Delete);
    EXPECT_EQ(rows("gzxx"), 0);
    EXPECT_EQ(int(app->dialogs.asked.size()), 2);

    // open(false) opens the window without the right to change: the buttons are off, and the
    // shortcuts and the direct calls below change nothing and ask nothing.
    open(false);
    for (QPushButton *b : {window->AddButton, window->DeleteButton, window->SaveButton})
        EXPECT_FALSE(b->isEnabled());
    focusList(3);
    for (const auto &[key, mod] : {std::pair{Qt::Key_N, Qt::ControlModifier}, {Qt::Key_S, Qt::ControlModifier},
                                   {Qt::Key_Delete, Qt::NoModifier}})
        QTest::keyClick(window->grid(3)->view(), key, mod);
    window->add();
    window->save();
    window->remove();
    EXPECT_EQ(window->list(3)->recordCount(), 1);
    EXPECT_FALSE(window->list(3)->isEditing());
    EXPECT_EQ(int(app->dialogs.asked.size()), 2);
    // The wxfs row present on opening is still there.
    EXPECT_EQ(rows("wxfs"), 1);
}

TEST_P(ParameterTest, ACheckTheServerCannotAnswerIsToldAndTheTypedRowWaits)
{
    open();
    focusList(0);
    window->AddButton->click();
    window->list(0)->setValue(QStringLiteral("WGSM"), QStringLiteral("划痕"));
    // Renaming the table makes the save's check fail at the database; the message starts with the
    // generic incomplete-operation text and the typed row waits in Insert.
    db().execRaw(QStringLiteral("ALTER TABLE WGSM RENAME TO WGSM_gone"));
    QTest::keyClick(window->grid(0)->view(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(last().startsWith(QStringLiteral("操作没有完成"))) << last().toStdString();
    EXPECT_EQ(window->list(0)->state(), DataSet::State::Insert);
    EXPECT_EQ(window->list(0)->text(QStringLiteral("WGSM")), QStringLiteral("划痕"));
    // With the table back, the waiting row saves.
    db().execRaw(QStringLiteral("ALTER TABLE WGSM_gone RENAME TO WGSM"));
    window->SaveButton->click();
    EXPECT_EQ(last(), QStringLiteral("保存成功。"));
    EXPECT_EQ(rows("WGSM"), 1);
}

VELMORA_ON_BOTH_ENGINES(ParameterTest);
