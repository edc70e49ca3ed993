// Late-bound member calls and the server registry. Value conversions follow what a dispatch
// interface does with its variant arguments: whole numbers and doubles convert into each other
// (a double to the nearest whole number, refused outside 32 bits), Booleans read as numbers
// -1/0 and numbers as Booleans (non-zero is true); texts and objects never convert.

#include "automation/Automation.h"

#include "base/TextCodec.h"

#include <cmath>
#include <limits>

namespace vm::automation {

// Builds the text used inside error messages. std::to_string prints six decimals, so 2.5 reads
// "2.500000". Texts are converted to UTF-8 and quoted, and a null object reference reads
// "nothing".
std::string DescribeValue(const TAutoValue& v)
{
    struct {
        std::string operator()(std::monostate) const { return "empty"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int32_t i) const { return std::to_string(i); }
        std::string operator()(double d) const { return std::to_string(d); }
        std::string operator()(const std::u16string& t) const { return "\"" + Utf16ToUtf8(t) + "\""; }
        std::string operator()(const TAutoObjectRef& o) const { return o ? "object " + o->TypeName() : "nothing"; }
    } describe;
    return std::visit(describe, v);
}

// --- TAutoObject ------------------------------------------------------------------------

void TAutoObject::Fail(TAutoErrorKind kind, std::string_view member, const std::string& why) const
{
    // Always throws. The kind lets callers tell errors apart, and the message reads "Type.Member:
    // why".
    throw EAutomationError(kind, std::string(member), FTypeName + "." + std::string(member) + ": " + why);
}

// Members are keyed by their lower-case ASCII name, so lookups ignore case. Defining a property
// under a method's name keeps that method's Call, so one member can be both. The shown Name takes
// the spelling of the last definition.
void TAutoObject::DefineProperty(std::string name, TGetter get, TSetter set)
{
    auto& m = FMembers[LowerAscii(name)];
    m.Name = std::move(name);
    m.Get = std::move(get);
    m.Set = std::move(set);
}

void TAutoObject::DefineMethod(std::string name, TMethod call)
{
    auto& m = FMembers[LowerAscii(name)];
    m.Name = std::move(name);
    m.Call = std::move(call);
}

const TAutoObject::TMember& TAutoObject::Find(std::string_view member) const
{
    const auto it = FMembers.find(LowerAscii(member));
    if (it == FMembers.end())
        throw EAutomationError(TAutoErrorKind::UnknownName, std::string(member),
                               "Unknown name \"" + std::string(member) + "\" on object " + FTypeName);
    return it->second;
}

// A getter comes first; otherwise the method is called, so a method can be read like a property. A
// member that only has a setter fails.
TAutoValue TAutoObject::Get(std::string_view member, TAutoArgs args)
{
    const TMember& m = Find(member);
    if (m.Get)
        return m.Get(args);
    if (m.Call)
        return m.Call(args);
    Fail(TAutoErrorKind::NotSettable, m.Name, "the property can only be assigned");
}

// Needs a setter. The message tells a method apart from a read-only property.
void TAutoObject::Put(std::string_view member, const TAutoValue& value, TAutoArgs args)
{
    const TMember& m = Find(member);
    if (!m.Set)
        Fail(TAutoErrorKind::NotSettable, m.Name, m.Call ? "a method cannot be assigned" : "the property is read-only");
    m.Set(args, value);
}

// The reverse preference of Get: the method comes first, then the getter.
TAutoValue TAutoObject::Invoke(std::string_view member, TAutoArgs args)
{
    const TMember& m = Find(member);
    if (m.Call)
        return m.Call(args);
    if (m.Get)
        return m.Get(args);
    Fail(TAutoErrorKind::NotSettable, m.Name, "the property can only be assigned");
}

// A null object reference counts as no object and is reported as "nothing".
TAutoObjectRef TAutoObject::GetObject(std::string_view member, TAutoArgs args)
{
    TAutoValue v = Get(member, args);
    if (auto* o = std::get_if<TAutoObjectRef>(&v); o && *o)
        return *o;
    Fail(TAutoErrorKind::TypeMismatch, member, "gave " + DescribeValue(v) + " where an object was expected");
}

TAutoObjectRef TAutoObject::InvokeObject(std::string_view member, TAutoArgs args)
{
    TAutoValue v = Invoke(member, args);
    if (auto* o = std::get_if<TAutoObjectRef>(&v); o && *o)
        return *o;
    Fail(TAutoErrorKind::TypeMismatch, member, "gave " + DescribeValue(v) + " where an object was expected");
}

// For example, 3 arguments with min 1 and max 2 give "3 arguments given, 1 to 2 expected". When
// min equals max, the message gives the single count.
void TAutoObject::ExpectArgs(std::string_view member, TAutoArgs args, std::size_t min, std::size_t max) const
{
    if (args.size() < min || args.size() > max)
        Fail(TAutoErrorKind::BadParamCount, member,
             std::to_string(args.size()) + " arguments given, " +
                 (min == max ? std::to_string(min) : std::to_string(min) + " to " + std::to_string(max)) + " expected");
}

// true reads as -1. nearbyint rounds in the current rounding mode, which is to nearest-even by
// default: 2.5 gives 2 and 3.5 gives 4. A value such as 3e9, an infinity or NaN is refused as an
// invalid argument, not as a type mismatch.
std::int32_t TAutoObject::ArgInt(std::string_view member, const TAutoValue& v) const
{
    if (const auto* i = std::get_if<std::int32_t>(&v))
        return *i;
    if (const auto* b = std::get_if<bool>(&v))
        return *b ? -1 : 0;
    if (const auto* d = std::get_if<double>(&v)) {
        const double r = std::nearbyint(*d);
        if (std::isfinite(r) && r >= std::numeric_limits<std::int32_t>::min() &&
            r <= std::numeric_limits<std::int32_t>::max())
            return static_cast<std::int32_t>(r);
        Fail(TAutoErrorKind::InvalidArgument, member, DescribeValue(v) + " is no 32-bit whole number");
    }
    Fail(TAutoErrorKind::TypeMismatch, member, DescribeValue(v) + " where a whole number was expected");
}

double TAutoObject::ArgDouble(std::string_view member, const TAutoValue& v) const
{
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    if (const auto* i = std::get_if<std::int32_t>(&v))
        return *i;
    if (const auto* b = std::get_if<bool>(&v))
        return *b ? -1 : 0;
    Fail(TAutoErrorKind::TypeMismatch, member, DescribeValue(v) + " where a number was expected");
}

// NaN compares unequal to 0, so it reads as true. Both 0.0 and -0.0 read as false.
bool TAutoObject::ArgBool(std::string_view member, const TAutoValue& v) const
{
    if (const auto* b = std::get_if<bool>(&v))
        return *b;
    if (const auto* i = std::get_if<std::int32_t>(&v))
        return *i != 0;
    if (const auto* d = std::get_if<double>(&v))
        return *d != 0;
    Fail(TAutoErrorKind::TypeMismatch, member, DescribeValue(v) + " where a Boolean was expected");
}

std::u16string TAutoObject::ArgText(std::string_view member, const TAutoValue& v) const
{
    if (const auto* t = std::get_if<std::u16string>(&v))
        return *t;
    Fail(TAutoErrorKind::TypeMismatch, member, DescribeValue(v) + " where a text was expected");
}

// --- registry ---------------------------------------------------------------------------

void TAutomationRegistry::Register(std::string progId, TServerFactory factory)
{
    // Registering the same name again replaces the factory but keeps any object already running.
    FServers[LowerAscii(progId)].Factory = std::move(factory);
}

// Only an object made by CreateOleObject counts as running; registration alone does not.
TAutoObjectRef TAutomationRegistry::GetActiveOleObject(std::string_view progId) const
{
    const auto it = FServers.find(LowerAscii(progId));
    if (it == FServers.end() || !it->second.Running)
        throw EAutomationError(TAutoErrorKind::ServerNotRunning, std::string(progId),
                               "Operation unavailable: no running \"" + std::string(progId) + "\"");
    return it->second.Running;
}

// A factory's own EAutomationError passes through unchanged. Any other std::exception, and a null
// result, becomes ServerFailure. Each call makes a new object and replaces the running one.
TAutoObjectRef TAutomationRegistry::CreateOleObject(std::string_view progId)
{
    const auto it = FServers.find(LowerAscii(progId));
    if (it == FServers.end() || !it->second.Factory)
        throw EAutomationError(TAutoErrorKind::ClassNotRegistered, std::string(progId),
                               "Invalid class string: \"" + std::string(progId) + "\" is not available");
    TAutoObjectRef made;
    try {
        made = it->second.Factory();
    } catch (const EAutomationError&) {
        throw;
    } catch (const std::exception& e) {
        throw EAutomationError(TAutoErrorKind::ServerFailure, std::string(progId),
                               "\"" + std::string(progId) + "\" could not be started: " + e.what());
    }
    if (!made)
        throw EAutomationError(TAutoErrorKind::ServerFailure, std::string(progId),
                               "\"" + std::string(progId) + "\" could not be started");
    it->second.Running = made;
    return made;
}

// A function-local static, built on the first call, so the whole program shares one registry.
TAutomationRegistry& AutomationRegistry()
{
    static TAutomationRegistry registry;
    return registry;
}

} // namespace vm::automation
