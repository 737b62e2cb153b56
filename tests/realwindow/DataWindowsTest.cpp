// The staff window and the stores window's delivery header worked with a real keyboard and mouse:
// a box or a cell typed, not left, and the work ended by a key, a button, its Alt key, a move to
// another record or the window's close (Esc, Alt+F4 through the window manager). What was typed
// last is stored as typed, on its own record, and each question is asked at most once.

#include "RealWindowFixture.h"

#include "app/windows/uEmployee.h"
#include "app/windows/uStorage.h"
#include "platform/toolkit/DateTime.h"
#include "platform/toolkit/gui/TreeView.h"

#include <QDate>

namespace {

// How the work is ended: a key (with its modifiers), or a click on the named button.
struct TEnd {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* button;
};

enum class TWork {
    NewEmployee,       // "Добави": name, phone and start date typed, `box` last
    PayRow,            // a new base-salary row of the first employee, its payment typed
    StoredPhone,       // "Редакция" on the first employee, a digit added to its phone
    NewDeliveryHeader, // "Нова доставка", a line, then the header's boxes typed, `box` last
    StoredSupplier,    // "Редакция" on the store's delivery, its supplier added to
};

struct TDataCase {
    const char* name;
    TWork work;
    const char* box;
    TEnd end;
};
void PrintTo(const TDataCase& c, std::ostream* out) { *out << c.name; }

QString Day(int day, int month, int year) { return QString::number(QDateToDateTime(QDate(year, month, day)), 'f', 1); }

// A modal window whose close was asked for goes once the act working it returns: only one not
// closed yet is closed by the act's last step.
bool StillOpen(const TForm& window) { return window.isVisible() && window.ModalResult() == mrNone; }

class DataWindowsTest : public RealWindowTest, public ::testing::WithParamInterface<TDataCase> {
protected:
    std::vector<const char*> Seeds() const override { return {"stock_lots.sql", "employees.sql"}; }

    void End(TForm& window)
    {
        const TEnd& end = GetParam().end;
        if (end.button) Click(window.findChild<QWidget*>(QString::fromLatin1(end.button)));
        else Press(end.key, end.modifiers);
    }
    // A click into the box and the text typed; added at the end of what a stored record's box
    // holds (a masked box is typed over from where the click put the cursor).
    void TypeInto(QWidget* box, const QString& text, bool append = false)
    {
        Click(box);
        if (append) Press(Qt::Key_End);
        Type(text);
    }

    void InStaffWindow()
    {
        watcher_->OnModal(QStringLiteral("fEmployee"), [this](QWidget*) {
            TfEmployee& staff = *fEmployee;
            switch (GetParam().work) {
            case TWork::NewEmployee: {
                Click(staff.bYes);
                ASSERT_EQ(DM->tblEmployee->State(), dsInsert) << Situation();
                const std::pair<QWidget*, QString> boxes[] = {{staff.DBEdit9, QStringLiteral("Стоян Колев")},
                                                              {staff.DBEdit7, QStringLiteral("0888777666")},
                                                              {staff.DBEdit4, QStringLiteral("01.12.2026")}};
                TypeLast(boxes);
                break;
            }
            case TWork::PayRow:
                Click(staff.DBGrid2->viewport());
                Press(Qt::Key_Insert);
                ClickCell(staff.DBGrid2, "payment");
                Type(QStringLiteral("600"));
                break;
            default:
                Click(staff.bEdit);
                TypeInto(staff.DBEdit7, QStringLiteral("9"), true);
                break;
            }
            End(staff);
            if (StillOpen(staff)) Click(staff.bCancel);
        });
        Click(fCarVantel->fbtEmployee);
    }

    void InStoresWindow()
    {
        watcher_->OnModal(QStringLiteral("fStorage"), [this](QWidget*) {
            TfStorage& stores = *fStorage;
            QTreeWidgetItem* store = stores.TreeView1->Items().Count() > 1 ? stores.TreeView1->Items().Item(1) : nullptr;
            ASSERT_NE(store, nullptr) << "no store in the tree";
            Click(stores.TreeView1->viewport(), stores.TreeView1->visualItemRect(store).center());
            if (GetParam().work == TWork::StoredSupplier) {
                Click(stores.bSearch);
                ASSERT_TRUE(stores.InEditMode()) << Situation();
                edited_ = DM->tblDelivery->FieldByName(QStringLiteral("id"))->AsString();
                TypeInto(stores.dbeSupplier, QStringLiteral(" Х"), true);
            } else {
                Click(stores.bNew);
                ASSERT_TRUE(stores.InEditMode()) << "\"Нова доставка\" opened no delivery: " << Situation();
                if (stores.cbUpDelivery->isChecked()) Click(stores.cbUpDelivery);
                Click(stores.DBGrid1);
                Press(Qt::Key_Insert, Qt::ControlModifier);
                for (const auto& [field, text] : {std::pair{"article_code", QStringLiteral("P7")},
                                                  std::pair{"article_name", QStringLiteral("Накладки")},
                                                  std::pair{"delivery_price", QStringLiteral("10")},
                                                  std::pair{"delivery_quantity", QStringLiteral("3")}}) {
                    ClickCell(stores.DBGrid1, field);
                    Type(text);
                }
                Press(Qt::Key_Return);  // the line left: only the header is pending
                Click(stores.dbcInvoice);
                const std::pair<QWidget*, QString> boxes[] = {{stores.dbeSupplier, QStringLiteral("Авточасти")},
                                                              {stores.dbeDeliveryDate, QStringLiteral("12.12.2026")},
                                                              {stores.dbeInvoiceNum, QStringLiteral("4711")},
                                                              {stores.dbeInvoiceDate, QStringLiteral("10.12.2026")}};
                TypeLast(boxes);
            }
            End(stores);
            if (StillOpen(stores)) Click(stores.bClose);
        });
        Click(fCarVantel->fbtStore);
    }

    // Each box clicked and typed into, the case's box last.
    template <size_t N>
    void TypeLast(const std::pair<QWidget*, QString> (&boxes)[N])
    {
        const std::pair<QWidget*, QString>* last = nullptr;
        for (const auto& box : boxes) {
            if (box.first->objectName() == QLatin1String(GetParam().box)) last = &box;
            else TypeInto(box.first, box.second);
        }
        ASSERT_NE(last, nullptr) << GetParam().box;
        TypeInto(last->first, last->second);
    }

    int TimesSeen(const QString& part) const
    {
        int times = 0;
        for (const QString& line : watcher_->Seen())
            if (line.contains(part)) ++times;
        return times;
    }

    QString edited_;
};

TEST_P(DataWindowsTest, WhatWasTypedLastIsStored)
{
    const TDataCase& c = GetParam();
    const TRows deliveries = Rows(QStringLiteral("SELECT id, supplier FROM delivery ORDER BY id"));
    if (c.work == TWork::StoredPhone || c.work == TWork::StoredSupplier) Tick(fSetings->cbChangeSaleData, true);
    watcher_->AnswerByClick(QStringLiteral("fMyMessage"), QStringLiteral("OKBtn"), -1);
    const bool staff = c.work == TWork::NewEmployee || c.work == TWork::PayRow || c.work == TWork::StoredPhone;
    if (staff) InStaffWindow();
    else InStoresWindow();

    ExpectAlive();
    EXPECT_FALSE(staff ? fEmployee->isVisible() : fStorage->isVisible()) << Situation();
    switch (c.work) {
    case TWork::NewEmployee:
        EXPECT_EQ(Rows(QStringLiteral("SELECT employee_name, phone, start_date FROM employee WHERE id > 3")),
                  (TRows{{"Стоян Колев", "0888777666", Day(1, 12, 2026)}}))
            << Situation();
        break;
    case TWork::PayRow:
        EXPECT_EQ(Rows(QStringLiteral("SELECT employee_id, printf('%g', payment) FROM employee_working WHERE id > 1")),
                  (TRows{{"1", "600"}}))
            << Situation();
        EXPECT_EQ(DM->tblEmployeeWork->State(), dsBrowse) << Situation();
        break;
    case TWork::StoredPhone:
        EXPECT_EQ(Rows(QStringLiteral("SELECT id, phone FROM employee ORDER BY id")),
                  (TRows{{"1", "08881234569"}, {"2", "0877654321"}, {"3", "0899111222"}}))
            << Situation();
        break;
    case TWork::NewDeliveryHeader:
        EXPECT_EQ(Rows(QStringLiteral("SELECT supplier, delivery_date, invoice_num, invoice_date, finished FROM delivery "
                                      "WHERE id > %1")
                           .arg(deliveries.size())),
                  (TRows{{"Авточасти", Day(12, 12, 2026), "4711", Day(10, 12, 2026), "-1"}}))
            << Situation();
        EXPECT_EQ(TimesSeen(QStringLiteral("Доставката бе приключена")), 1) << Situation();
        break;
    case TWork::StoredSupplier: {
        TRows expected = deliveries;
        for (QStringList& row : expected)
            if (row.front() == edited_) row.back() += QStringLiteral(" Х");
        EXPECT_EQ(Rows(QStringLiteral("SELECT id, supplier FROM delivery ORDER BY id")), expected) << Situation();
        break;
    }
    }
    for (const char* question : {"съхраните", "трябва да приключите"})
        EXPECT_LE(TimesSeen(QString::fromUtf8(question)), 1) << Situation();
    EXPECT_FALSE(watcher_->Saw(QStringLiteral("Невалидна дата"))) << Situation();
}

const TEnd kEscape{Qt::Key_Escape, {}, nullptr};
const TEnd kAltF4{Qt::Key_F4, Qt::AltModifier, nullptr};

INSTANTIATE_TEST_SUITE_P(
    Cases, DataWindowsTest,
    ::testing::Values(
        TDataCase{"NewEmployeeStartDateThenEscape", TWork::NewEmployee, "DBEdit4", kEscape},
        TDataCase{"NewEmployeeStartDateThenAltOfSave", TWork::NewEmployee, "DBEdit4", {u'З', Qt::AltModifier, nullptr}},
        TDataCase{"NewEmployeePhoneThenAltF4", TWork::NewEmployee, "DBEdit7", kAltF4},
        TDataCase{"PayRowThenEscape", TWork::PayRow, "", kEscape},
        TDataCase{"PayRowThenAltF4", TWork::PayRow, "", kAltF4},
        TDataCase{"StoredPhoneThenNextEmployee", TWork::StoredPhone, "", {0, {}, "fbtNext"}},
        TDataCase{"HeaderSupplierThenFinish", TWork::NewDeliveryHeader, "dbeSupplier", {0, {}, "bAdd"}},
        TDataCase{"HeaderInvoiceDateThenAltOfFinish", TWork::NewDeliveryHeader, "dbeInvoiceDate", {u'П', Qt::AltModifier, nullptr}},
        TDataCase{"HeaderDeliveryDateThenAltF4", TWork::NewDeliveryHeader, "dbeDeliveryDate", kAltF4},
        TDataCase{"HeaderInvoiceNumberThenAltOfClose", TWork::NewDeliveryHeader, "dbeInvoiceNum", {u'И', Qt::AltModifier, nullptr}},
        TDataCase{"StoredSupplierThenPreviousDelivery", TWork::StoredSupplier, "", {0, {}, "bLeft"}}),
    [](const ::testing::TestParamInfo<TDataCase>& info) { return std::string(info.param.name); });

}  // namespace
