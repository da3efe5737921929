#pragma once
// The client's one gateway to the host activity. Each operation is one host
// call looked up by name and signature at call time, with a fixed fallback
// when the host (or the method) is missing. Main thread only.
#include <cstdint>
#include <string>

class AndroidClass {
public:
    // The host activity class the bridge looks up.
    static constexpr const char* kHostClass = "org/kovi/client/KoviActivity";

    // Host static methods with a result.
    std::string versionName();         // "Version1.0" without a host
    std::string androidVisitorName();  // the device model; "yyyyy" without a host
    std::string getUUID();             // "asasasasasasasasas" without a host
    std::string getMachineID();        // "asasasasasasasasas" without a host
    std::string getIMEI();             // "sdsdsdsdsdsdsdsdsds" without a host
    int32_t getChannelId();            // 200100100 without a host
    bool hasNetwork();                 // true without a host

    // Host instance methods (on what "getInstance" returns); nothing happens
    // without a host.
    void notice();
    void gameHelp();
    void openActivity();
    void changeHelp();
    void invokeShare();
    void mmPayInit();
    void aliPay(int amount, const char* goods, const char* userId);
    void yeePay(int amount, const char* goods, const char* userId);
    void upPay(int amount, const char* userId);
    void uuPay(int code, const char* userId);
    void mmPay(const char* payCode, const char* userId);
};
