#pragma once
// The program's windows on a real X display (tests/realwindow/on_own_display.sh gives each test
// one, with a window manager): the shop is logged into and seeded as in the offscreen window
// tests, then the rest of the test runs on Qt's own UI host, so message boxes and modal forms run
// their own event loops and are answered on the screen while they are up (ModalWatcher.h), and
// everything the person does is a real key press or mouse click through the X server (XInput.h).
//
// Each test then reads the database file past the program, and checks that the program lives on:
// its main window still up and answering.

#include "ModalWatcher.h"
#include "XInput.h"
#include "app/windows/StockOrderFixture.h"
#include "app/windows/uSearch.h"

#include <QApplication>
#include <QKeySequence>
#include <QStringList>
#include <QTimer>
#include <memory>

// Rows as a failed check prints them.
inline void PrintTo(const QStringList& row, std::ostream* out) { *out << row.join(QLatin1Char('|')).toStdString(); }

class RealWindowTest : public StockOrderTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x_.Ready()) << x_.TakeProblem().toStdString();
        LetLoopsRunAgain();
        StockOrderTest::SetUp();
        if (HasFatalFailure()) return;
        Tick(fSetings->cbMessages, true);  // the program says what it did, as a new shop has it
        UseQtHost();
        watcher_ = std::make_unique<TModalWatcher>();
        ASSERT_TRUE(Activate(fCarVantel)) << Situation();
    }
    void TearDown() override
    {
        // What the input waited for in vain and no step has said yet (an answer's key, say).
        const QString problem = x_.TakeProblem();
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        if (HasFailure()) TXInput::KeepScreen(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Closing the windows must not wait for a person: the scripted host answers again.
        installed_ = std::make_unique<TScopedUiHost>(host_);
        watcher_.reset();
        StockOrderTest::TearDown();
    }

    // A case before this one in the same run that ended the program (or whose window refused
    // to close) ended Qt's loops for good, so no modal window would run; Qt's own exec() starts
    // them anew.
    static void LetLoopsRunAgain()
    {
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    // --- what the person does, through the X server -----------------------------------------

    // The window raised and made active, as a click on its title bar does; false when the
    // window manager did not make it active.
    static bool Activate(QWidget* window)
    {
        // Asked again each second: a busy machine's window manager may not have mapped it yet.
        for (int second = 0; second < 20; ++second) {
            window->raise();
            window->activateWindow();
            if (QTest::qWaitForWindowActive(window, 1000)) return true;
        }
        return false;
    }
    // Every step waits until Qt has handled what the input caused, modal windows on the way
    // included (the watcher answers those).
    void Settled()
    {
        EXPECT_TRUE(x_.Settle(30000)) << "the program did not come back from the input: " << Situation();
        const QString problem = x_.TakeProblem();
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString() << ": " << Situation();
    }
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Trace(QKeySequence(key | modifiers).toString());
        x_.Key(key, modifiers);
        Settled();
    }
    void Type(const QString& text)
    {
        Trace(QStringLiteral("type \"%1\"").arg(text));
        x_.Type(text);
        Settled();
    }
    void Click(QWidget* widget, QPoint at = QPoint(-1, -1))
    {
        const QWidget* named = widget->objectName().startsWith(QLatin1String("qt_")) ? widget->parentWidget() : widget;
        const QPoint global = widget->mapToGlobal(at == QPoint(-1, -1) ? widget->rect().center() : at);
        Trace(QStringLiteral("click %1 at %2,%3 on the screen").arg(named->objectName()).arg(global.x()).arg(global.y()));
        x_.Click(widget, at);
        Settled();
    }
    // With REALWINDOW_TRACE set, each step as it is taken, to follow a test that hangs.
    static void Trace(const QString& step)
    {
        if (qEnvironmentVariableIsSet("REALWINDOW_TRACE")) qInfo("step: %s", qPrintable(step));
    }
    // A click into the grid's cell of the field on the row shown `row` rows under the top
    // (the current row when -1).
    void ClickCell(TDBGrid* grid, const char* field, int row = -1)
    {
        const QModelIndex cell = CellOf(grid, field, row);
        ASSERT_TRUE(cell.isValid()) << "no cell " << field << " in " << grid->objectName().toStdString();
        grid->scrollTo(cell);
        Click(grid->viewport(), grid->visualRect(cell).center());
    }
    static QModelIndex CellOf(TDBGrid* grid, const char* field, int row = -1)
    {
        if (row < 0) row = grid->currentIndex().row();
        const int column = ColumnOf(grid, field);
        return column < 0 ? QModelIndex() : grid->model()->index(row, column);
    }
    static int ColumnOf(TDBGrid* grid, const char* field)
    {
        for (int column = 0; column < grid->Columns().Count(); ++column)
            if (grid->Columns()[column]->FieldName().compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                return column;
        return -1;
    }
    // The row of the grid's screen whose cell of `field` shows `text`; -1 when none does.
    static int RowShowing(TDBGrid* grid, const char* field, const QString& text)
    {
        const QModelIndex first = CellOf(grid, field, 0);
        if (!first.isValid()) return -1;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->CellText(row, first.column(), false) == text) return row;
        return -1;
    }

    // --- the order window's main road -------------------------------------------------------

    // F5 and Enter on "Да" of "Нова поръчка ?!": the new order, open for its lines.
    qint32 NewOrderByKeys()
    {
        watcher_->AnswerByKey(QStringLiteral("Нова поръчка ?!"), Qt::Key_Return);
        Press(Qt::Key_F5);
        EXPECT_FALSE(app::OrderLocked) << Situation();
        return ShownOrder();
    }
    // Ctrl+Ins, Enter in the new line's name cell, and in "Наличност" a click on the lot's row
    // (by its article number) and on "Избор".
    void PickLineFromStock(const QString& articleCode)
    {
        watcher_->OnModal(QStringLiteral("fSearch"), [this, articleCode](QWidget*) {
            TDBGrid* stock = fSearch->DBGrid1;
            const int row = RowShowing(stock, "article_code", articleCode);
            if (row < 0) {
                ADD_FAILURE() << "no lot " << articleCode.toStdString() << " in \"Наличност\"";
                x_.Click(fSearch->bCancel);
                return;
            }
            x_.Click(stock->viewport(), stock->visualRect(CellOf(stock, "article_name", row)).center());
            x_.Settle();
            x_.Click(fSearch->bYes);
        });
        Press(Qt::Key_Insert, Qt::ControlModifier);
        Press(Qt::Key_Return);
        EXPECT_TRUE(watcher_->Saw(QStringLiteral("fSearch"))) << "Enter in the name cell opened no \"Наличност\": "
                                                                 << Situation();
    }
    // A click into the current line's cell and the text typed there; the cell is not left.
    void TypeIntoLine(const char* field, const QString& text)
    {
        ClickCell(fCarVantel->MyDBGrid1, field);
        Type(text);
    }

    // --- what is seen -----------------------------------------------------------------------

    // The lines of the order as stored: "number|name|quantity|price".
    TRows StoredLines(qint32 order) const
    {
        return Rows(QStringLiteral("SELECT cur_prod_count, article_name, printf('%g', sale_quantity), "
                                   "printf('%g', sale_price) FROM sale_detail WHERE sale_id=%1 ORDER BY cur_prod_count, id")
                        .arg(order));
    }
    static std::string Joined(const TRows& rows)
    {
        QStringList lines;
        for (const QStringList& row : rows) lines << row.join(QLatin1Char('|'));
        return lines.join(QStringLiteral("; ")).toStdString();
    }
    // Where the program stands: its active window, the focused control, the modal windows it
    // showed and what the watcher did with them.
    std::string Situation() const
    {
        const QWidget* active = QApplication::activeWindow();
        const QWidget* focus = QApplication::focusWidget();
        QString text = QStringLiteral("active window: %1; focus: %2 (%3); modal windows: [%4]")
                           .arg(active ? active->objectName() + QLatin1Char(' ') + active->windowTitle() : QStringLiteral("none"),
                                focus ? focus->objectName() : QStringLiteral("none"),
                                focus ? QString::fromLatin1(focus->metaObject()->className()) : QString(),
                                watcher_ ? watcher_->SeenText() : QString());
        return text.toStdString();
    }
    // The program still up and answering: its main window shown, no modal window left over, and
    // the X round trip handled.
    void ExpectAlive()
    {
        EXPECT_TRUE(TModalWatcher::NoneUp()) << Situation();
        ASSERT_NE(fCarVantel, nullptr);
        EXPECT_TRUE(fCarVantel->isVisible()) << Situation();
        EXPECT_TRUE(x_.Settle()) << Situation();
        EXPECT_EQ(watcher_->Forced(), 0) << Situation();
    }

    TXInput& x_ = TXInput::Instance();
    std::unique_ptr<TModalWatcher> watcher_;
};
