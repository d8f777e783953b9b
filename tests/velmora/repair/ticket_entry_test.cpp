// The ticket entry dialog on both engines: the model among goods of one name,
// what a new ticket stores, the printed copies and the date box.
#include "select_goods.h"
#include "ticket_fixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QRegularExpression>
#include <memory>

namespace {

class TicketEntryTest : public RepairWindowTest<TFMaintain_form> {
protected:
    void SetUp() override
    {
        RepairWindowTest::SetUp();
        // A second goods named like M1.
        db().exec(QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName) "
                                 "VALUES('M3','001','星河 S1')"));
    }
    bool save(TFMaintain_add_form &f)
    {
        app->dialogs.answer(Answer::Ok);
        return f.confirm();
    }
    QString storedModel() { return value(QStringLiteral("SELECT MerchandiseID FROM Maintain")); }
    // The goods picker answers with this goods (none: 取消); what it listed is kept in *listed.
    void pick(const char *goods, QStringList *listed)
    {
        app->dialogs.onDialog([goods, listed](QDialog *d) {
            auto *p = qobject_cast<TFSelect_commodity *>(d);
            EXPECT_NE(p, nullptr);
            if (!p)
                return int(QDialog::Rejected);
            listed->clear();
            for (int r = 0; r < p->query->recordCount(); ++r)
                *listed << sqlvalue::toString(p->query->valueAt(r, p->query->fieldIndex(QStringLiteral("MerchandiseID"))));
            if (!goods)
                return int(QDialog::Rejected);
            EXPECT_TRUE(p->query->locate(QStringLiteral("MerchandiseID"), QString::fromLatin1(goods)));
            p->OkButton->click();
            return -1;
        });
    }
};

TEST_P(TicketEntryTest, ATicketKeepsItsModelAmongGoodsOfOneName)
{
    db().exec(QStringLiteral("INSERT INTO Maintain(OrderID, IMEI, MerchandiseID, ClerkID, ClerkName, States, SFBX, SFTGBJ) "
                             "VALUES('00000001', '351', 'M3', '02', '李四', 1, 1, 1)"));
    installReports();
    {
        // Shown by its name, left, printed and saved untouched: still M3, no question.
        TFMaintain_add_form f(app->ctx, QStringLiteral("00000001"));
        EXPECT_EQ(f.DBEdit20->currentText(), QStringLiteral("星河 S1"));
        f.leaveModel();
        QString text;
        capturePreview(&text);
        f.PrintReceiptButton->click();
        EXPECT_TRUE(text.contains(QStringLiteral("星河 S1")));
        EXPECT_TRUE(save(f));
        EXPECT_EQ(storedModel(), QStringLiteral("M3"));
    }
    QStringList listed;
    {
        // Changed to a name of one goods, then back to the shared name: the picker on the namesakes.
        TFMaintain_add_form f(app->ctx, QStringLiteral("00000001"));
        f.DBEdit20->setEditText(QStringLiteral("星河 S2"));
        f.leaveModel();
        EXPECT_EQ(f.ADOQuery1->text(QStringLiteral("MerchandiseID")), QStringLiteral("M2"));
        f.DBEdit20->setEditText(QStringLiteral("星河 S1"));
        pick("M3", &listed);
        f.leaveModel();
        EXPECT_EQ(listed, (QStringList{QStringLiteral("M1"), QStringLiteral("M3")}));
        EXPECT_EQ(f.DBEdit20->currentText(), QStringLiteral("星河 S1"));
        EXPECT_TRUE(save(f)); // answered once, not asked again
        EXPECT_EQ(storedModel(), QStringLiteral("M3"));
        EXPECT_EQ(app->dialogs.dialogsShown.size(), 2); // the preview and one picker
    }
    // A new ticket typed with the shared name: no answer, no save; M1 chosen is stored as M1.
    db().exec(QStringLiteral("DELETE FROM Maintain"));
    TFMaintain_add_form f(app->ctx, QString());
    fillTicket(f, QStringLiteral("352"), QStringLiteral("星河 S1"));
    pick(nullptr, &listed);
    EXPECT_FALSE(save(f));
    EXPECT_EQ(last(), QStringLiteral("请选择手机型号。"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Maintain")), 0);
    pick("M1", &listed);
    EXPECT_TRUE(save(f));
    EXPECT_EQ(storedModel(), QStringLiteral("M1"));
    // A goods number typed is that goods, asked nothing.
    TFMaintain_add_form again(app->ctx, QStringLiteral("00000001"));
    again.DBEdit20->setEditText(QStringLiteral("M3"));
    EXPECT_TRUE(save(again));
    EXPECT_EQ(storedModel(), QStringLiteral("M3"));
}

TEST_P(TicketEntryTest, ANewTicketStoresItsDefaultsAndLeavesTheOtherColumnsAlone)
{
    TFMaintain_add_form f(app->ctx, QString());
    for (const char *imei : {"351", "352"}) { // the first ticket and the one the dialog starts after it
        fillTicket(f, QString::fromLatin1(imei), QStringLiteral("星河 S2"));
        ASSERT_TRUE(save(f));
    }
    struct Case {
        const char *condition;
    } cases[] = {
        {"SIM = '' AND SIM IS NOT NULL"},
        {"DC = 1 AND CDQ = 1 AND CXPL = 1 AND SFBX = 1 AND SFTGBJ = 1 AND FTWZ = 0 AND FWTD = 0 AND States = 1"},
        {"DepartID IS NULL AND AcceptClerkID IS NULL AND ColorID IS NULL"},
        {"BuyDate IS NULL AND FinishDate IS NULL AND TakeDate IS NULL AND WGSM IS NULL AND GZSM IS NULL AND SN IS NULL"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Maintain WHERE %1").arg(QLatin1String(c.condition))), 2)
            << c.condition;
}

// The IMEI box marks a wrong check digit with its reason and the ticket is
// still taken; only fifteen digits are judged.
TEST_P(TicketEntryTest, AWrongImeiCheckDigitIsMarkedInTheBoxNotRefused)
{
    TFMaintain_add_form f(app->ctx, QString());
    QLineEdit *box = f.box(QStringLiteral("IMEI"));
    const QColor plain = box->palette().color(QPalette::Base);
    struct Case {
        const char *imei;
        bool marked;
    };
    for (const Case &c : {Case{"490154203237517", true}, Case{" 490154203237518 ", false}, Case{"49015420323751", false},
                          Case{"4901542032375170", false}, Case{"4901542O3237517", false}, Case{"490154203237517", true}}) {
        SCOPED_TRACE(c.imei);
        box->clear();
        QTest::keyClicks(box, QString::fromLatin1(c.imei));
        EXPECT_EQ(box->toolTip(), c.marked ? QStringLiteral("IMEI号的校验位应为8，请核对。") : QString());
        EXPECT_EQ(box->palette().color(QPalette::Base) != plain, c.marked);
    }
    fillTicket(f, QStringLiteral("490154203237517"), QStringLiteral("星河 S2"));
    ASSERT_TRUE(save(f));
    EXPECT_EQ(value(QStringLiteral("SELECT IMEI FROM Maintain")), QStringLiteral("490154203237517"));
}

TEST_P(TicketEntryTest, EachTicketCopyPrintsEveryNameItsTemplateUses)
{
    installReports();
    TFMaintain_add_form f(app->ctx, QString());
    fillTicket(f, QStringLiteral("351"), QStringLiteral("星河 S2"));
    f.DBComboBox4->setEditText(QStringLiteral("李四"));
    f.DBComboBox2->setEditText(QStringLiteral("张三"));
    static const QRegularExpression tag(QStringLiteral("\\{\\{([A-Za-z_]+)\\}\\}"));
    for (const char *report : {"wx_hzl", "wx_yhl", "wx_wxl"}) {
        SCOPED_TRACE(report);
        QString shown;
        capturePreview(&shown);
        f.printTicket(QString::fromLatin1(report)); // puts the ticket into the print cache
        EXPECT_TRUE(shown.contains(QStringLiteral("张三")));
        const ReportData d = f.reportData();
        EXPECT_EQ(d.variables.value(QStringLiteral("acceptname_")), QStringLiteral("张三"));
        QFile file(QStringLiteral(VELMORA_REPORT_DIR "/%1.html").arg(QLatin1String(report)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString templ = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(templ.contains(QStringLiteral("{{acceptname_}}")));
        for (auto m = tag.globalMatch(templ); m.hasNext();) {
            const QString name = m.next().captured(1);
            EXPECT_TRUE(d.variables.contains(name)) << name.toStdString();
        }
        QString error;
        const QString html = renderReport(templ, d, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral("李四")));
    }
    f.reject();
}

TEST_P(TicketEntryTest, TheDateBoxesShowADateWithItsTimeWhole)
{
    const QFont usual = QApplication::font();
    for (const qreal scale : {1.0, 1.8}) {
        SCOPED_TRACE(scale);
        QFont font = usual;
        if (usual.pointSizeF() > 0)
            font.setPointSizeF(usual.pointSizeF() * scale);
        else
            font.setPixelSize(int(usual.pixelSize() * scale));
        QApplication::setFont(font);
        TFMaintain_add_form f(app->ctx, QString());
        f.show();
        QApplication::processEvents(); // laid out at its real size
        fillTicket(f, QStringLiteral("351"), QStringLiteral("星河 S2"));
        ASSERT_TRUE(save(f)); // the next ticket's 送修日期 carries the time
        EXPECT_EQ(f.box(QStringLiteral("MaintainDate"))->text(), QStringLiteral("2026-12-11 10:30:00"));
        for (const char *field : {"MaintainDate", "BuyDate", "FinishDate", "TakeDate"}) {
            SCOPED_TRACE(field);
            QLineEdit *box = f.box(QString::fromLatin1(field));
            box->setText(QStringLiteral("2026-12-11 10:30:00"));
            box->end(false);
            box->grab(); // lays the text out as it is painted
            // Not scrolled: with the cursor after the last character, the first one is still at the left edge.
            EXPECT_EQ(box->cursorPositionAt(QPoint(1, box->height() / 2)), 0);
            EXPECT_EQ(box->cursorPositionAt(QPoint(box->width() - 2, box->height() / 2)), int(box->text().size()));
        }
        f.reject();
    }
    QApplication::setFont(usual);
}

// The real question box: Enter takes its default button, 取消 where OK deletes
// a stored ticket.
TEST(TicketDeleteQuestion, EnterAnswersCancelWhereOkCannotBeUndone)
{
    const auto shownBox = []() -> QMessageBox * {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<QMessageBox *>(w); m && m->isVisible())
                return m;
        return nullptr;
    };
    QtDialogService real;
    for (const auto &[buttons, expected] :
         {std::pair{MsgButtons::OkCancelDefaultCancel, Answer::Cancel}, std::pair{MsgButtons::OkCancel, Answer::Ok}}) {
        // Enter once the box is up; a box Enter does not close is closed, not waited for.
        auto closedByEnter = std::make_shared<bool>(false);
        auto *press = new QTimer;
        QObject::connect(press, &QTimer::timeout, press, [press, closedByEnter, shownBox] {
            QMessageBox *box = shownBox();
            if (!box)
                return;
            QTest::keyClick(box, Qt::Key_Return);
            *closedByEnter = !box->isVisible();
            if (!*closedByEnter)
                box->reject();
            press->stop();
            press->deleteLater();
        });
        press->start(10);
        EXPECT_EQ(real.message(nullptr, QStringLiteral("是否确定删除？"), DialogService::caption(), MsgIcon::Warning, buttons),
                  expected);
        EXPECT_TRUE(*closedByEnter);
    }
}

} // namespace

VELMORA_ON_BOTH_ENGINES(TicketEntryTest);
