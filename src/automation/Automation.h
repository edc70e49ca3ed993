#pragma once
// A small late-bound automation layer: objects whose properties and methods are reached by
// member name with automation values, as a dispatch interface offers them, and a registry of
// automation servers by programmatic identifier ("Excel.Application").
//
// Member names compare without regard to ASCII case, as dispatch names do. A property get may
// name a method without arguments and a method call may name a property, as a dispatch call made
// with both the method and the property-get flags does. Every failure is an EAutomationError
// that names the member and the object's type.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vm::automation {

class TAutoObject;
using TAutoObjectRef = std::shared_ptr<TAutoObject>;

/// An automation value: empty, Boolean, signed 32-bit whole number, double, UTF-16 text or an
/// object reference.
using TAutoValue = std::variant<std::monostate, bool, std::int32_t, double, std::u16string, TAutoObjectRef>;
using TAutoArgs = std::span<const TAutoValue>;

enum class TAutoErrorKind : std::uint8_t {
    UnknownName,        ///< no member of that name
    NotSettable,        ///< a read-only property or a method was assigned
    BadParamCount,      ///< wrong number of arguments
    TypeMismatch,       ///< an argument or value of a type that does not convert
    InvalidArgument,    ///< a value of the right type outside its range
    ServerNotRunning,   ///< no running server of that identifier (attach failed)
    ClassNotRegistered, ///< no server of that identifier can be started
    ServerFailure,      ///< the server could not do what was asked (e.g. save or open a file)
};

/// Failure of a late-bound call or of the registry. what() is a full sentence for the user.
class EAutomationError : public std::runtime_error {
  public:
    EAutomationError(TAutoErrorKind kind, std::string member, const std::string& message)
        : std::runtime_error(message), FKind(kind), FMember(std::move(member))
    {
    }
    TAutoErrorKind Kind() const { return FKind; }
    /// The member (or programmatic identifier) the failed call named.
    const std::string& Member() const { return FMember; }

  private:
    TAutoErrorKind FKind;
    std::string FMember;
};

/// Base of every automation object. Subclasses declare their members in the constructor.
class TAutoObject : public std::enable_shared_from_this<TAutoObject> {
  public:
    explicit TAutoObject(std::string typeName) : FTypeName(std::move(typeName)) {}
    virtual ~TAutoObject() = default;
    TAutoObject(const TAutoObject&) = delete;
    TAutoObject& operator=(const TAutoObject&) = delete;

    const std::string& TypeName() const { return FTypeName; }

    /// Reads property `member` (indexed by `args`), or calls a method of that name.
    TAutoValue Get(std::string_view member, TAutoArgs args = {});
    /// Assigns `value` to property `member` (indexed by `args`).
    void Put(std::string_view member, const TAutoValue& value, TAutoArgs args = {});
    /// Calls method `member`, or reads a property of that name.
    TAutoValue Invoke(std::string_view member, TAutoArgs args = {});

    /// Get that must give an object; a type mismatch naming `member` otherwise.
    TAutoObjectRef GetObject(std::string_view member, TAutoArgs args = {});
    TAutoObjectRef InvokeObject(std::string_view member, TAutoArgs args = {});

  protected:
    using TGetter = std::function<TAutoValue(TAutoArgs)>;
    using TSetter = std::function<void(TAutoArgs, const TAutoValue&)>;
    using TMethod = std::function<TAutoValue(TAutoArgs)>;

    /// A property; a null setter makes it read-only, a null getter write-only.
    void DefineProperty(std::string name, TGetter get, TSetter set);
    void DefineMethod(std::string name, TMethod call);

    // Argument checks for member implementations; failures name `member` and this type.
    void ExpectArgs(std::string_view member, TAutoArgs args, std::size_t min, std::size_t max) const;
    std::int32_t ArgInt(std::string_view member, const TAutoValue& v) const;
    double ArgDouble(std::string_view member, const TAutoValue& v) const;
    bool ArgBool(std::string_view member, const TAutoValue& v) const;
    std::u16string ArgText(std::string_view member, const TAutoValue& v) const;
    [[noreturn]] void Fail(TAutoErrorKind kind, std::string_view member, const std::string& why) const;

  private:
    struct TMember {
        std::string Name; // as declared, for messages
        TGetter Get;
        TSetter Set;
        TMethod Call;
    };
    const TMember& Find(std::string_view member) const;

    std::string FTypeName;
    std::map<std::string, TMember> FMembers; // key: lower-case name
};

/// Text of a value for messages ("empty", "true", "12", "\"abc\"", "object Range").
std::string DescribeValue(const TAutoValue& v);

/// Makes a new server instance.
using TServerFactory = std::function<TAutoObjectRef()>;

/// Automation servers by programmatic identifier (compared without regard to ASCII case).
/// A server made by CreateOleObject keeps running, and GetActiveOleObject attaches to it, as
/// long as the registry lives; a running server is held by the registry, not only by its callers.
class TAutomationRegistry {
  public:
    /// Registers (or replaces) the factory of `progId`; a running instance stays running.
    void Register(std::string progId, TServerFactory factory);

    /// The running instance; ServerNotRunning when there is none.
    TAutoObjectRef GetActiveOleObject(std::string_view progId) const;
    /// Starts a new instance, which becomes the running one; ClassNotRegistered when the
    /// identifier is unknown, ServerFailure when the factory gives nothing or throws.
    TAutoObjectRef CreateOleObject(std::string_view progId);

  private:
    struct TEntry {
        TServerFactory Factory;
        TAutoObjectRef Running;
    };
    std::map<std::string, TEntry> FServers; // key: lower-case identifier
};

/// The program's registry (the stand-ins register themselves into it at start-up).
TAutomationRegistry& AutomationRegistry();

} // namespace vm::automation
