// SPDX-License-Identifier: MIT
// localeconv() for the code linked into the program (cairo above all, which asks for the decimal
// point for every number it prints). glibc's localeconv() fills one struct shared by every thread,
// so the workers writing vector files at once kept writing the same cache line from every core
// (and raced on it: glibc marks the function unsafe between threads). The link sends the calls of
// the program's own objects and of the static cairo here (`--wrap=localeconv`); this fills a
// struct of the calling thread's own, field by field as glibc does, from the thread's locale.
#include <climits>
#include <clocale>
#include <langinfo.h>

namespace {

char* Text(nl_item item) {
    return nl_langinfo(item);
}

// A number the locale leaves unset is kept as -1 and given as CHAR_MAX, as glibc gives it.
char Number(nl_item item) {
    const char number = *nl_langinfo(item);
    return number == static_cast<char>('\377') ? CHAR_MAX : number;
}

// A grouping of "no grouping" reads as empty, as glibc gives it.
char* Grouping(nl_item item) {
    char* grouping = Text(item);
    if (*grouping == '\177' || *grouping == static_cast<char>('\377'))
        return const_cast<char*>("");
    return grouping;
}

} // namespace

extern "C" struct lconv* __wrap_localeconv() {
    thread_local struct lconv result;
    // The data of the thread's numeric and monetary categories: their first items stand elsewhere
    // once either category is set to another locale, and the fields are read again.
    thread_local const char* numeric = nullptr;
    thread_local const char* monetary = nullptr;
    if (const char* now = Text(DECIMAL_POINT); now != numeric) {
        result.decimal_point = const_cast<char*>(now);
        result.thousands_sep = Text(THOUSANDS_SEP);
        result.grouping = Grouping(GROUPING);
        numeric = now;
    }
    if (const char* now = Text(INT_CURR_SYMBOL); now != monetary) {
        result.int_curr_symbol = const_cast<char*>(now);
        result.currency_symbol = Text(CURRENCY_SYMBOL);
        result.mon_decimal_point = Text(MON_DECIMAL_POINT);
        result.mon_thousands_sep = Text(MON_THOUSANDS_SEP);
        result.mon_grouping = Grouping(MON_GROUPING);
        result.positive_sign = Text(POSITIVE_SIGN);
        result.negative_sign = Text(NEGATIVE_SIGN);
        result.int_frac_digits = Number(INT_FRAC_DIGITS);
        result.frac_digits = Number(FRAC_DIGITS);
        result.p_cs_precedes = Number(P_CS_PRECEDES);
        result.p_sep_by_space = Number(P_SEP_BY_SPACE);
        result.n_cs_precedes = Number(N_CS_PRECEDES);
        result.n_sep_by_space = Number(N_SEP_BY_SPACE);
        result.p_sign_posn = Number(P_SIGN_POSN);
        result.n_sign_posn = Number(N_SIGN_POSN);
        result.int_p_cs_precedes = Number(INT_P_CS_PRECEDES);
        result.int_p_sep_by_space = Number(INT_P_SEP_BY_SPACE);
        result.int_n_cs_precedes = Number(INT_N_CS_PRECEDES);
        result.int_n_sep_by_space = Number(INT_N_SEP_BY_SPACE);
        result.int_p_sign_posn = Number(INT_P_SIGN_POSN);
        result.int_n_sign_posn = Number(INT_N_SIGN_POSN);
        monetary = now;
    }
    return &result;
}
