// Feeds arbitrary bytes to the page-setup storage's XML reader. Whatever it accepts must write
// back to text that it reads again and writes byte for byte the same; and any value, whatever its
// bytes, must be written as text the reader accepts.
#include "settings/XmlPropTree.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vm::TXmlParseResult r = vm::ParseXmlPropText(text, 64);
    if (r.root) {
        const std::string once = vm::XmlPropText(*r.root);
        const vm::TXmlParseResult again = vm::ParseXmlPropText(once, 64);
        if (!again.root || vm::XmlPropText(*again.root) != once)
            std::abort();
    }
    vm::TXmlNode root;
    root.name = "CONFIG";
    root.AddChild("LeftEdit")->attributes.emplace_back("Text", std::string(text));
    if (!vm::ParseXmlPropText(vm::XmlPropText(root), 64).root)
        std::abort();
    return 0;
}
