#pragma once
// The order window over the seeded shop (tests/fixtures/orders.sql): two own firms, three cars
// and clients, five orders and their lines; the list shows every order.

#include "ProgramFixture.h"

#include "support/QuietTick.h"

class SeededOrdersTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoginAsAdministrator());
        ASSERT_NO_FATAL_FAILURE(Seed("orders.sql"));
        Restart();
        ASSERT_NO_FATAL_FAILURE(LoginAsAdministrator());
        List(false, false, false, true);
    }
    void TearDown() override
    {
        if (fCarVantel) fCarVantel->Hide();
        ProgramTest::TearDown();
    }

    // The list filter settings, then the list shown again.
    static void List(bool onlyThisFirm, bool onlyThisCash, bool hideAnnulled, bool showUnpaid)
    {
        Tick(fSetings->cbxOnlythisF, onlyThisFirm);
        Tick(fSetings->cbxOnlythisCash, onlyThisCash);
        Tick(fSetings->cbxDontShowAnullDock, hideAnnulled);
        Tick(fSetings->cbxShowUPayed, showUnpaid);
        fCarVantel->ApplySaleFilter();
    }
};
