#pragma once
// printf and strtod in test helpers as in the "C" locale while a scope lasts: the writer tests
// also run under the user's locale (de_DE, tr_TR), and the expected texts must not follow it.

#include <clocale>
#include <locale.h>

namespace vm::test {

class TCLocaleScope {
  public:
    TCLocaleScope() : FC(::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))), FOld(::uselocale(FC)) {}
    ~TCLocaleScope()
    {
        ::uselocale(FOld);
        ::freelocale(FC);
    }
    TCLocaleScope(const TCLocaleScope&) = delete;
    TCLocaleScope& operator=(const TCLocaleScope&) = delete;

  private:
    locale_t FC;
    locale_t FOld;
};

} // namespace vm::test
