// main() for the writer tests: the process locale is the user's, as it is in the program (Qt sets
// it at start), so a run under LC_ALL=de_DE.UTF-8 or tr_TR.UTF-8 shows a text that depends on it.

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
