// SPDX-License-Identifier: MIT
// The program's localeconv() (system/Localeconv.cpp, through the link's --wrap) against glibc's own.
#include <clocale>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>

extern "C" struct lconv* __real_localeconv();

namespace {

// glibc's answer, copied: its struct is overwritten by the next call.
struct Copy {
    std::string Texts[10];
    char Numbers[14];
};

Copy CopyOf(const lconv& l) {
    return {{l.decimal_point, l.thousands_sep, l.grouping, l.int_curr_symbol, l.currency_symbol,
             l.mon_decimal_point, l.mon_thousands_sep, l.mon_grouping, l.positive_sign, l.negative_sign},
            {l.int_frac_digits, l.frac_digits, l.p_cs_precedes, l.p_sep_by_space, l.n_cs_precedes,
             l.n_sep_by_space, l.p_sign_posn, l.n_sign_posn, l.int_p_cs_precedes, l.int_p_sep_by_space,
             l.int_n_cs_precedes, l.int_n_sep_by_space, l.int_p_sign_posn, l.int_n_sign_posn}};
}

// Every field as glibc gives it, in every locale this machine has of those (C always), twice
// round, so each locale comes back after another one.
TEST(LocaleconvTest, EveryFieldIsGlibcsInTheCurrentLocale) {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    for (const char* name : {"C", "C.UTF-8", "en_US.UTF-8", "ja_JP.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "C",
                             "en_US.UTF-8", "C.UTF-8", "ja_JP.UTF-8", "C"}) {
        if (std::setlocale(LC_ALL, name) == nullptr)
            continue;
        const Copy glibc = CopyOf(*__real_localeconv());
        const Copy ours = CopyOf(*localeconv());
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(ours.Texts[i], glibc.Texts[i]) << name << ", text field " << i;
        for (int i = 0; i < 14; ++i)
            EXPECT_EQ(ours.Numbers[i], glibc.Numbers[i]) << name << ", number field " << i;
    }
    std::setlocale(LC_ALL, before.c_str());
}

// Each thread reads a struct of its own, so threads printing numbers at once share no memory.
TEST(LocaleconvTest, EachThreadHasItsOwn) {
    const lconv* mine = localeconv();
    const lconv* other = nullptr;
    std::thread([&] { other = localeconv(); }).join();
    EXPECT_NE(mine, other);
}

} // namespace
