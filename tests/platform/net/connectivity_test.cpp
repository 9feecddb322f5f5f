#include "platform/net/connectivity.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quelmo;

TEST(ManualConnectivity, reportsTheCurrentStateOnListeningThenEachChange)
{
    net::ManualConnectivity connectivity(false);
    std::vector<bool> seen;
    const Subscription subscription =
        connectivity.onlineChanges().listen([&](bool online) { seen.push_back(online); });
    EXPECT_EQ(seen, std::vector<bool>({false}));

    connectivity.setOnline(true);
    connectivity.setOnline(true); // no change, nothing reported
    connectivity.setOnline(false);
    EXPECT_EQ(seen, std::vector<bool>({false, true, false}));
    EXPECT_FALSE(connectivity.isOnline());

    std::vector<bool> late;
    const Subscription second =
        connectivity.onlineChanges().listen([&](bool online) { late.push_back(online); });
    EXPECT_EQ(late, std::vector<bool>({false}));
}

TEST(SystemConnectivity, reportsItsCurrentStateOnListening)
{
    // Whatever this machine's network, and whether or not a backend loads (without one the
    // machine counts as online), a listener learns the current state at once.
    net::SystemConnectivity connectivity;
    std::vector<bool> seen;
    const Subscription subscription =
        connectivity.onlineChanges().listen([&](bool online) { seen.push_back(online); });
    EXPECT_EQ(seen, std::vector<bool>({connectivity.isOnline()}));
    if (!connectivity.hasBackend()) {
        EXPECT_TRUE(connectivity.isOnline());
    }
}
