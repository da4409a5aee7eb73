#pragma once
// The engine's JNI support: the Java VM kept at load, the JNIEnv of the calling thread, static
// method look-ups that never leave a Java exception pending, and string conversions that accept
// any text (UTF-8 in C++, UTF-16 in Java).

#include <jni.h>

#include <string>

namespace kit {

/// A static method found by JniHelper::getStaticMethodInfo. classID is a local reference that
/// the caller deletes after the call (env->DeleteLocalRef).
struct JniMethodInfo {
    JNIEnv* env = nullptr;       ///< the calling thread's environment
    jclass classID = nullptr;    ///< the class (local reference)
    jmethodID methodID = nullptr;///< the static method
};

class JniHelper {
public:
    /// Keeps the VM (JNI_OnLoad) and the class loader of anchorClass ("a/b/C"), through which
    /// threads the VM attached later still find the application's classes.
    static void setJavaVM(JavaVM* vm, const char* anchorClass = nullptr);
    /// The VM kept by setJavaVM, or null.
    static JavaVM* getJavaVM();
    /// The calling thread's environment; a thread unknown to the VM is attached (and detached
    /// when it ends). Null without a VM.
    static JNIEnv* getEnv();

    /// Looks up a static method of className ("a/b/C") by name and JNI signature. False (with a
    /// log line, nothing pending, no reference left) when there is no VM, class or method.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature);
    /// The same, but quiet: when there is no VM, class or method, false with the reason in *missing
    /// (for a caller that reports it once).
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature, std::string* missing);
    /// Clears a pending Java exception and logs it with where; true when there was one.
    static bool clearException(JNIEnv* env, const char* where);

    /// A new Java string (local reference) of UTF-8 text; invalid bytes become U+FFFD. Null (with
    /// nothing pending) when the VM is out of memory.
    static jstring newString(JNIEnv* env, const std::string& utf8);
    /// The UTF-8 text of a Java string into out; false for a null string.
    static bool getString(JNIEnv* env, jstring text, std::string* out);

    /// UTF-8 to UTF-16 (invalid or overlong sequences and surrogates become U+FFFD).
    static std::u16string utf8ToUtf16(const std::string& utf8);
    /// UTF-16 to UTF-8 (unpaired surrogates become U+FFFD).
    static std::string utf16ToUtf8(const char16_t* text, size_t length);
};

}  // namespace kit
