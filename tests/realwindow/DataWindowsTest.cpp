// The staff window's new employee and the stores window's delivery header worked with a real
// keyboard and mouse: the boxes typed, the last one not left, and the work ended by a key, a
// button, its Alt key or the window's close. What was typed last is stored as typed, and each
// question is asked once.

#include "RealWindowFixture.h"

#include "app/windows/uEmployee.h"
#include "app/windows/uStorage.h"
#include "platform/toolkit/DateTime.h"
#include "platform/toolkit/gui/TreeView.h"

#include <QDate>

namespace {

// How the work is ended: a key (with its modifiers), or a click on the named button.
struct TEnd {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* button;
};

QString Day(int day, int month, int year) { return QString::number(QDateToDateTime(QDate(year, month, day)), 'f', 1); }

// A modal window whose close was asked for goes once the act working it returns: only one not
// closed yet is closed by the act's last step.
bool StillOpen(const TForm& window) { return window.isVisible() && window.ModalResult() == mrNone; }

int TimesSeen(const TModalWatcher& watcher, const QString& part)
{
    int times = 0;
    for (const QString& line : watcher.Seen())
        if (line.contains(part)) ++times;
    return times;
}

// --- the staff window: a new employee --------------------------------------------------------

struct TEmployeeCase {
    const char* name;
    const char* lastBox;  // "phone", or "start" (the start date's masked box)
    TEnd end;
};
void PrintTo(const TEmployeeCase& c, std::ostream* out) { *out << c.name; }

class NewEmployeeTest : public RealWindowTest, public ::testing::WithParamInterface<TEmployeeCase> {
protected:
    std::vector<const char*> Seeds() const override { return {"stock_lots.sql", "employees.sql"}; }
};

TEST_P(NewEmployeeTest, TheBoxTypedLastIsStored)
{
    const TEmployeeCase& c = GetParam();
    const bool byStart = QLatin1String(c.lastBox) == QLatin1String("start");
    watcher_->AnswerByClick(QStringLiteral("fMyMessage"), QStringLiteral("OKBtn"), -1);
    watcher_->OnModal(QStringLiteral("fEmployee"), [this, &c, byStart](QWidget*) {
        TfEmployee& staff = *fEmployee;
        Click(staff.bYes);
        ASSERT_EQ(DM->tblEmployee->State(), dsInsert) << Situation();
        Click(staff.DBEdit9);
        Type(QStringLiteral("Стоян Колев"));
        if (byStart) {
            Click(staff.DBEdit7);
            Type(QStringLiteral("0888777666"));
            Click(staff.DBEdit4);
            Type(QStringLiteral("01.12.2026"));
        } else {
            Click(staff.DBEdit4);
            Type(QStringLiteral("01.12.2026"));
            Click(staff.DBEdit7);
            Type(QStringLiteral("0888777666"));
        }
        if (c.end.button) {
            Click(staff.findChild<QWidget*>(QString::fromLatin1(c.end.button)));
        } else {
            Press(c.end.key, c.end.modifiers);
        }
        if (StillOpen(staff)) Click(staff.bCancel);
    });
    Click(fCarVantel->fbtEmployee);

    ExpectAlive();
    EXPECT_FALSE(fEmployee->isVisible()) << Situation();
    EXPECT_EQ(Rows(QStringLiteral("SELECT employee_name, phone, start_date FROM employee WHERE id > 3")),
              (TRows{{"Стоян Колев", "0888777666", Day(1, 12, 2026)}}))
        << Situation();
    EXPECT_LE(TimesSeen(*watcher_, QStringLiteral("съхраните")), 1) << Situation();
    EXPECT_FALSE(watcher_->Saw(QStringLiteral("Невалидна дата"))) << Situation();
}

const TEnd kSave{"SaveButton", 0, {}, "bSave"};
const TEnd kAltOfSave{"AltOfSave", u'З', Qt::AltModifier, nullptr};
const TEnd kExit{"ExitButton", 0, {}, "bCancel"};
const TEnd kAltOfExit{"AltOfExit", u'И', Qt::AltModifier, nullptr};
const TEnd kEscape{"Escape", Qt::Key_Escape, {}, nullptr};
const TEnd kAltF4{"AltF4", Qt::Key_F4, Qt::AltModifier, nullptr};

INSTANTIATE_TEST_SUITE_P(
    Ends, NewEmployeeTest,
    ::testing::Values(TEmployeeCase{"PhoneThenSave", "phone", kSave}, TEmployeeCase{"PhoneThenAltOfSave", "phone", kAltOfSave},
                      TEmployeeCase{"PhoneThenExit", "phone", kExit}, TEmployeeCase{"PhoneThenAltOfExit", "phone", kAltOfExit},
                      TEmployeeCase{"PhoneThenEscape", "phone", kEscape}, TEmployeeCase{"PhoneThenAltF4", "phone", kAltF4},
                      TEmployeeCase{"StartThenSave", "start", kSave}, TEmployeeCase{"StartThenAltOfSave", "start", kAltOfSave},
                      TEmployeeCase{"StartThenExit", "start", kExit}, TEmployeeCase{"StartThenAltOfExit", "start", kAltOfExit},
                      TEmployeeCase{"StartThenEscape", "start", kEscape}, TEmployeeCase{"StartThenAltF4", "start", kAltF4}),
    [](const ::testing::TestParamInfo<TEmployeeCase>& info) { return std::string(info.param.name); });

// A stored employee changed after "Редакция", or a new base-salary row typed: the box or the cell
// not left, and the window's next step taken.
struct TStaffCase {
    const char* name;
    bool payRow;  // a base-salary row's payment typed, else the first employee's phone
    TEnd end;
};
void PrintTo(const TStaffCase& c, std::ostream* out) { *out << c.name; }

class StaffChangeTest : public RealWindowTest, public ::testing::WithParamInterface<TStaffCase> {
protected:
    std::vector<const char*> Seeds() const override { return {"stock_lots.sql", "employees.sql"}; }
};

TEST_P(StaffChangeTest, WhatWasTypedIsStored)
{
    const TStaffCase& c = GetParam();
    Tick(fSetings->cbChangeSaleData, true);
    watcher_->AnswerByClick(QStringLiteral("fMyMessage"), QStringLiteral("OKBtn"), -1);
    watcher_->OnModal(QStringLiteral("fEmployee"), [this, &c](QWidget*) {
        TfEmployee& staff = *fEmployee;
        if (c.payRow) {
            Click(staff.DBGrid2->viewport());
            Press(Qt::Key_Insert);
            ClickCell(staff.DBGrid2, "payment");
            Type(QStringLiteral("600"));
        } else {
            Click(staff.bEdit);
            Click(staff.DBEdit7);
            Press(Qt::Key_End);
            Type(QStringLiteral("9"));
        }
        if (c.end.button) {
            Click(staff.findChild<QWidget*>(QString::fromLatin1(c.end.button)));
        } else {
            Press(c.end.key, c.end.modifiers);
        }
        if (StillOpen(staff)) Click(staff.bCancel);
    });
    Click(fCarVantel->fbtEmployee);

    ExpectAlive();
    if (c.payRow)
        EXPECT_EQ(Rows(QStringLiteral("SELECT employee_id, printf('%g', payment) FROM employee_working WHERE id > 1")),
                  (TRows{{"1", "600"}}))
            << Situation();
    else
        EXPECT_EQ(Rows(QStringLiteral("SELECT id, phone FROM employee ORDER BY id")),
                  (TRows{{"1", "08881234569"}, {"2", "0877654321"}, {"3", "0899111222"}}))
            << Situation();
    EXPECT_LE(TimesSeen(*watcher_, QStringLiteral("съхраните")), 1) << Situation();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StaffChangeTest,
    ::testing::Values(TStaffCase{"PhoneThenNext", false, {"Next", 0, {}, "fbtNext"}},
                      TStaffCase{"PhoneThenSave", false, kSave}, TStaffCase{"PhoneThenEscape", false, kEscape},
                      TStaffCase{"PhoneThenAltF4", false, kAltF4}, TStaffCase{"PhoneThenAltOfExit", false, kAltOfExit},
                      TStaffCase{"PayRowThenEscape", true, kEscape}, TStaffCase{"PayRowThenAltF4", true, kAltF4},
                      TStaffCase{"PayRowThenExit", true, kExit}, TStaffCase{"PayRowThenAltOfSave", true, kAltOfSave},
                      TStaffCase{"PayRowThenNext", true, {"Next", 0, {}, "fbtNext"}}),
    [](const ::testing::TestParamInfo<TStaffCase>& info) { return std::string(info.param.name); });

// --- the stores window: a new delivery's header ----------------------------------------------

struct THeaderCase {
    const char* name;
    const char* lastBox;  // the header box typed last, by its object name
    TEnd end;
};
void PrintTo(const THeaderCase& c, std::ostream* out) { *out << c.name; }

class DeliveryHeaderTest : public RealWindowTest, public ::testing::WithParamInterface<THeaderCase> {};

TEST_P(DeliveryHeaderTest, TheHeaderBoxTypedLastIsStored)
{
    const THeaderCase& c = GetParam();
    const qint64 deliveries = Scalar(QStringLiteral("SELECT max(id) FROM delivery"));
    watcher_->AnswerByClick(QStringLiteral("fMyMessage"), QStringLiteral("OKBtn"), -1);
    watcher_->OnModal(QStringLiteral("fStorage"), [this, &c](QWidget*) {
        TfStorage& stores = *fStorage;
        QTreeWidgetItem* store = stores.TreeView1->Items().Count() > 1 ? stores.TreeView1->Items().Item(1) : nullptr;
        ASSERT_NE(store, nullptr) << "no store in the tree";
        Click(stores.TreeView1->viewport(), stores.TreeView1->visualItemRect(store).center());
        Click(stores.bNew);
        ASSERT_TRUE(stores.Editing()) << "\"Нова доставка\" opened no delivery: " << Situation();
        if (stores.cbUpDelivery->isChecked()) Click(stores.cbUpDelivery);
        Click(stores.DBGrid1);
        Press(Qt::Key_Insert, Qt::ControlModifier);
        for (const auto& [field, text] : {std::pair{"article_code", QStringLiteral("P7")},
                                          std::pair{"article_name", QStringLiteral("Накладки")},
                                          std::pair{"delivery_price", QStringLiteral("10")},
                                          std::pair{"sale_price", QStringLiteral("20")},
                                          std::pair{"delivery_quantity", QStringLiteral("3")}}) {
            ClickCell(stores.DBGrid1, field);
            Type(text);
        }
        Press(Qt::Key_Return);  // the line left, so only the header is pending
        Click(stores.dbcInvoice);
        const std::pair<TDBEdit*, QString> boxes[] = {{stores.dbeSupplier, QStringLiteral("Авточасти")},
                                                      {stores.dbeDeliveryDate, QStringLiteral("12.12.2026")},
                                                      {stores.dbeInvoiceNum, QStringLiteral("4711")},
                                                      {stores.dbeInvoiceDate, QStringLiteral("10.12.2026")}};
        const std::pair<TDBEdit*, QString>* last = nullptr;
        for (const auto& box : boxes) {
            if (box.first->objectName() == QLatin1String(c.lastBox)) {
                last = &box;
                continue;
            }
            Click(box.first);
            Type(box.second);
        }
        ASSERT_NE(last, nullptr) << c.lastBox;
        Click(last->first);
        Type(last->second);
        if (c.end.button) {
            Click(stores.findChild<QWidget*>(QString::fromLatin1(c.end.button)));
        } else {
            Press(c.end.key, c.end.modifiers);
        }
        if (StillOpen(stores)) Click(stores.bClose);
    });
    Click(fCarVantel->fbtStore);

    ExpectAlive();
    EXPECT_EQ(Rows(QStringLiteral("SELECT supplier, delivery_date, invoice_num, invoice_date, finished FROM delivery WHERE id > %1")
                       .arg(deliveries)),
              (TRows{{"Авточасти", Day(12, 12, 2026), "4711", Day(10, 12, 2026), "-1"}}))
        << Situation();
    EXPECT_EQ(TimesSeen(*watcher_, QStringLiteral("Доставката бе приключена")), 1) << Situation();
    EXPECT_LE(TimesSeen(*watcher_, QStringLiteral("трябва да приключите")), 1) << Situation();
}

const TEnd kF2{"F2", Qt::Key_F2, {}, nullptr};
const TEnd kFinish{"FinishButton", 0, {}, "bAdd"};
const TEnd kAltOfFinish{"AltOfFinish", u'П', Qt::AltModifier, nullptr};
const TEnd kClose{"CloseButton", 0, {}, "bClose"};
const TEnd kAltOfClose{"AltOfClose", u'И', Qt::AltModifier, nullptr};

INSTANTIATE_TEST_SUITE_P(
    Ends, DeliveryHeaderTest,
    ::testing::Values(THeaderCase{"SupplierThenF2", "dbeSupplier", kF2},
                      THeaderCase{"SupplierThenFinish", "dbeSupplier", kFinish},
                      THeaderCase{"SupplierThenAltOfFinish", "dbeSupplier", kAltOfFinish},
                      THeaderCase{"SupplierThenClose", "dbeSupplier", kClose},
                      THeaderCase{"SupplierThenAltOfClose", "dbeSupplier", kAltOfClose},
                      THeaderCase{"SupplierThenAltF4", "dbeSupplier", kAltF4},
                      THeaderCase{"DeliveryDateThenF2", "dbeDeliveryDate", kF2},
                      THeaderCase{"DeliveryDateThenAltF4", "dbeDeliveryDate", kAltF4},
                      THeaderCase{"InvoiceNumThenF2", "dbeInvoiceNum", kF2},
                      THeaderCase{"InvoiceNumThenClose", "dbeInvoiceNum", kClose},
                      THeaderCase{"InvoiceDateThenF2", "dbeInvoiceDate", kF2},
                      THeaderCase{"InvoiceDateThenAltOfFinish", "dbeInvoiceDate", kAltOfFinish}),
    [](const ::testing::TestParamInfo<THeaderCase>& info) { return std::string(info.param.name); });

// A stored delivery opened for changes by "Редакция": its supplier typed, the box not left, and
// another delivery shown by "<<" or ">>", or the window closed.
struct TMoveCase {
    const char* name;
    TEnd end;
};
void PrintTo(const TMoveCase& c, std::ostream* out) { *out << c.name; }

class EditedDeliveryTest : public RealWindowTest, public ::testing::WithParamInterface<TMoveCase> {};

TEST_P(EditedDeliveryTest, TheSupplierTypedIsStoredOnItsOwnDelivery)
{
    const TMoveCase& c = GetParam();
    Tick(fSetings->cbChangeSaleData, true);
    const TRows before = Rows(QStringLiteral("SELECT id, supplier FROM delivery ORDER BY id"));
    QString edited;
    watcher_->AnswerByClick(QStringLiteral("fMyMessage"), QStringLiteral("OKBtn"), -1);
    watcher_->OnModal(QStringLiteral("fStorage"), [this, &c, &edited](QWidget*) {
        TfStorage& stores = *fStorage;
        QTreeWidgetItem* store = stores.TreeView1->Items().Count() > 1 ? stores.TreeView1->Items().Item(1) : nullptr;
        ASSERT_NE(store, nullptr) << "no store in the tree";
        Click(stores.TreeView1->viewport(), stores.TreeView1->visualItemRect(store).center());
        Click(stores.bSearch);
        ASSERT_TRUE(stores.Editing()) << Situation();
        edited = DM->tblDelivery->FieldByName(QStringLiteral("id"))->AsString();
        Click(stores.dbeSupplier);
        Press(Qt::Key_End);
        Type(QStringLiteral(" Х"));
        if (c.end.button) {
            Click(stores.findChild<QWidget*>(QString::fromLatin1(c.end.button)));
        } else {
            Press(c.end.key, c.end.modifiers);
        }
        if (StillOpen(stores)) Click(stores.bClose);
    });
    Click(fCarVantel->fbtStore);

    ExpectAlive();
    TRows expected = before;
    for (QStringList& row : expected)
        if (row.front() == edited) row.back() += QStringLiteral(" Х");
    EXPECT_EQ(Rows(QStringLiteral("SELECT id, supplier FROM delivery ORDER BY id")), expected) << Situation();
}

INSTANTIATE_TEST_SUITE_P(Moves, EditedDeliveryTest,
                         ::testing::Values(TMoveCase{"Previous", {"Previous", 0, {}, "bLeft"}},
                                           TMoveCase{"Next", {"Next", 0, {}, "bRight"}},
                                           TMoveCase{"NewDelivery", {"NewDelivery", 0, {}, "bNew"}},
                                           TMoveCase{"AltOfNewDelivery", {"AltOfNewDelivery", u'Н', Qt::AltModifier, nullptr}},
                                           TMoveCase{"Finish", kFinish},
                                           TMoveCase{"Close", kClose},
                                           TMoveCase{"AltF4", kAltF4},
                                           TMoveCase{"Escape", kEscape}),
                         [](const ::testing::TestParamInfo<TMoveCase>& info) { return std::string(info.param.name); });

}  // namespace
