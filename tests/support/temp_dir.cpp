/*
 * Makes the test's temporary folder and flags a failure without stopping the test.
 */
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace quelmo::test {

TempDir::TempDir()
{
    EXPECT_TRUE(m_dir.isValid()) << "cannot create a temporary folder";
}

} // namespace quelmo::test
