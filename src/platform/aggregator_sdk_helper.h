#pragma once
// AggregatorSdkHelper: the game's way to the channel aggregator's payment class on Android, a static class of
// the native side. Each operation calls one static method of that class, the host activity first; the results
// of a payment come back later as a one-string message to the scene object and method named in the call.
// Nothing native calls it; the game assembly does, by name. Off Android every call answers false, "" or 0.
//
// The payment class's fully qualified name comes with the aggregator's SDK, so it is a setting
// (kPayClassSetting), read when the helper is made. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

namespace garrison {

class AggregatorSdkHelper {
public:
    static constexpr const char* kPayClassSetting = "AggregatorPayClass";
    static constexpr const char* kDefaultPayClass = "com.garrison.aggregator.PayHelper";

    struct PayResult {
        static constexpr const char* PAY_SUCCESS = "0";
        static constexpr const char* PAY_FAILURE = "1";
        static constexpr const char* PAY_ORDER_NO = "2";
    };
    struct LoginResult {
        static constexpr const char* LOGOUT = "0";
        static constexpr const char* LOGIN_SUCCESS = "1";
        static constexpr const char* LOGIN_FAILED = "2";
    };
    struct ExitResult {
        static constexpr const char* SDKEXIT = "0";
        static constexpr const char* SDKEXIT_NO_PROVIDE = "1";
    };

    // Reads the payment class's name from the settings.
    AggregatorSdkHelper();

    // The helper of the run, made on first use.
    static const std::shared_ptr<AggregatorSdkHelper>& Instance();
    // The payment class named by the settings, or the default.
    static std::string PayClassName();

    const std::string& payClass() const { return payClass_; }

    void Init();
    // The result arrives as a message to `gameObject`'s method `runtimeScriptMethod`.
    void Pay(const std::string& payId, const std::string& gameObject, const std::string& runtimeScriptMethod,
             const std::string& usedPrice, const std::string& remained);
    void Exit();
    bool isPaid(const std::string& id);
    void setPaid(const std::string& id, bool paid);
    std::string getPayingResult(const std::string& id);
    int64_t getUserId();

private:
    std::string payClass_;
};

} // namespace garrison
