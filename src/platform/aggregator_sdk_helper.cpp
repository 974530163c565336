/*
 * Forwards each operation to a static method of the native payment class, whose name the
 * constructor reads once and every later call reuses. Nothing is cached here besides that name.
 * The blocks at the end register the helper and its result codes under the names by which scripts
 * find them.
 */
#include "platform/aggregator_sdk_helper.h"

#include "common/resources/reflected_constant.h"
#include "engine/platform/native_side.h"
#include "engine/platform/preferences.h"
#include "engine/reflect.h"

namespace garrison {

// A setting changed after this point shows in PayClassName(), but this helper keeps calling the
// class it was made with.
AggregatorSdkHelper::AggregatorSdkHelper() : payClass_(PayClassName()) {}

const std::shared_ptr<AggregatorSdkHelper>& AggregatorSdkHelper::Instance() {
    static const std::shared_ptr<AggregatorSdkHelper> instance = std::make_shared<AggregatorSdkHelper>();
    return instance;
}

std::string AggregatorSdkHelper::PayClassName() {
    return PlayerPrefs::GetString(kPayClassSetting, kDefaultPayClass);
}

void AggregatorSdkHelper::Init() {
    NativeBridge::CallStatic(payClass_, "onInit");
}

// The list hands the five strings over by position, so their order must match the parameters of
// the native "pay". Nothing is returned here.
void AggregatorSdkHelper::Pay(const std::string& payId, const std::string& gameObject,
                              const std::string& runtimeScriptMethod, const std::string& usedPrice,
                              const std::string& remained) {
    NativeBridge::CallStatic(payClass_, "pay", {payId, gameObject, runtimeScriptMethod, usedPrice, remained});
}

void AggregatorSdkHelper::Exit() {
    NativeBridge::CallStatic(payClass_, "onExit");
}

bool AggregatorSdkHelper::isPaid(const std::string& id) {
    return NativeBridge::CallStaticBool(payClass_, "isPaid", {id});
}

void AggregatorSdkHelper::setPaid(const std::string& id, bool paid) {
    NativeBridge::CallStatic(payClass_, "setPaid", {id, paid});
}

std::string AggregatorSdkHelper::getPayingResult(const std::string& id) {
    return NativeBridge::CallStaticText(payClass_, "getPayingResult", {id});
}

int64_t AggregatorSdkHelper::getUserId() {
    return NativeBridge::CallStaticLong(payClass_, "getUserId");
}

GARRISON_REFLECT(AggregatorSdkHelper) {
    using H = AggregatorSdkHelper;
    r.Constructor<>();
    // The lambda returns by value, so the caller gets its own share of the helper rather than a
    // reference to the static pointer.
    r.StaticProperty("Instance", [] { return H::Instance(); });
    r.Static("PayClassName", &H::PayClassName);
    r.Method("Init", &H::Init);
    r.Method("Pay", &H::Pay);
    r.Method("Exit", &H::Exit);
    r.Method("isPaid", &H::isPaid);
    r.Method("setPaid", &H::setPaid);
    r.Method("getPayingResult", &H::getPayingResult);
    r.Method("getUserId", &H::getUserId);
}

GARRISON_REFLECT_NAMED(AggregatorSdkHelper::PayResult, "AggregatorSdkHelper.PayResult") {
    using C = AggregatorSdkHelper::PayResult;
    // Wrapped in std::string so that the constant is handed over as text, not as a bare pointer.
    ReflectConstant(r, "PAY_SUCCESS", [] { return std::string(C::PAY_SUCCESS); });
    ReflectConstant(r, "PAY_FAILURE", [] { return std::string(C::PAY_FAILURE); });
    ReflectConstant(r, "PAY_ORDER_NO", [] { return std::string(C::PAY_ORDER_NO); });
}

// The codes overlap between the three groups: "1" is LOGIN_SUCCESS here but PAY_FAILURE among the
// payment results, so a code can be read only with its own group.
GARRISON_REFLECT_NAMED(AggregatorSdkHelper::LoginResult, "AggregatorSdkHelper.LoginResult") {
    using C = AggregatorSdkHelper::LoginResult;
    ReflectConstant(r, "LOGOUT", [] { return std::string(C::LOGOUT); });
    ReflectConstant(r, "LOGIN_SUCCESS", [] { return std::string(C::LOGIN_SUCCESS); });
    ReflectConstant(r, "LOGIN_FAILED", [] { return std::string(C::LOGIN_FAILED); });
}

GARRISON_REFLECT_NAMED(AggregatorSdkHelper::ExitResult, "AggregatorSdkHelper.ExitResult") {
    using C = AggregatorSdkHelper::ExitResult;
    ReflectConstant(r, "SDKEXIT", [] { return std::string(C::SDKEXIT); });
    ReflectConstant(r, "SDKEXIT_NO_PROVIDE", [] { return std::string(C::SDKEXIT_NO_PROVIDE); });
}

} // namespace garrison
