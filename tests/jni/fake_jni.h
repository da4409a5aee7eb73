#pragma once
// A small JNI environment for fast tests of the C++ side: classes with static methods that
// answer from a table, Java strings as UTF-16, int and float arrays, exceptions, and the checks
// a real VM's -Xcheck:jni makes that matter here: no call but the exception functions while an
// exception is pending, and every local reference deleted (liveLocalRefs()).

#include <jni.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class FakeJni {
public:
    /// A static method: what it answers, or that it throws.
    struct Method {
        jint intResult = 0;
        bool boolResult = false;
        bool throws = false;
    };
    /// One call of a static method, its arguments as text (strings as their UTF-8).
    struct Invocation {
        std::string className, name, signature;
        std::vector<std::string> args;
        /// "name(a, b)".
        std::string toString() const;
    };

    FakeJni();
    ~FakeJni();
    FakeJni(const FakeJni&) = delete;
    FakeJni& operator=(const FakeJni&) = delete;

    JavaVM* vm() { return &vm_; }
    JNIEnv* env() { return &env_; }

    /// Declares a class (by "a/b/C" name) and a static method of it.
    void addMethod(const std::string& className, const std::string& name, const std::string& signature,
                   Method method);
    /// The same, answering 0 / false.
    void addMethod(const std::string& className, const std::string& name, const std::string& signature);
    /// Declares a class without methods.
    void addClass(const std::string& className);
    /// The method table entry, to change its answers.
    Method& method(const std::string& className, const std::string& name, const std::string& signature);

    std::vector<Invocation> invocations() const { return invocations_; }
    void clearInvocations() { invocations_.clear(); }
    /// JNI calls made while an exception was pending (what -Xcheck:jni reports), by function name.
    std::vector<std::string> violations() const { return violations_; }
    /// Local references handed out and not deleted.
    int liveLocalRefs() const { return liveLocalRefs_; }
    /// Whether an exception is pending now.
    bool exceptionPending() const { return pending_ != nullptr; }

    /// A new Java string (a local reference) / int and float arrays, for calling natives.
    jstring newString(const std::u16string& text);
    jintArray newIntArray(const std::vector<jint>& values);
    jfloatArray newFloatArray(const std::vector<jfloat>& values);
    /// Deletes a local reference made by the test.
    void deleteRef(jobject ref);

    /// The instance behind an env or a vm handed to the code under test.
    static FakeJni* from(JNIEnv* env);
    static FakeJni* from(JavaVM* vm);

    // Objects: every handle is one of these.
    struct Object {
        enum Kind { Class, String, Throwable, IntArray, FloatArray } kind;
        std::string className;       // Class, Throwable
        std::u16string text;         // String, Throwable message
        std::vector<jint> ints;
        std::vector<jfloat> floats;
    };
    struct Entry {
        std::string className, name, signature;
        Method method;
    };

    // Used by the JNI function table (fake_jni.cpp).
    jobject makeLocal(Object object);
    Object* object(jobject ref);
    void checkNotPending(const char* function);
    void throwNew(const std::string& className, const std::string& message);
    Entry* findEntry(jmethodID id);
    jmethodID findMethod(const std::string& className, const std::string& name, const std::string& signature);
    bool hasClass(const std::string& className) const;
    void record(const Entry& entry, std::vector<std::string> args);
    Object* pending_ = nullptr;  // owned by objects_
    jobject pendingRef_ = nullptr;

private:
    JNINativeInterface_ functions_{};
    JNIInvokeInterface_ invoke_{};
    JNIEnv env_{};
    JavaVM vm_{};
    std::map<std::string, bool> classes_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::map<jobject, std::unique_ptr<Object>> objects_;
    std::vector<Invocation> invocations_;
    std::vector<std::string> violations_;
    int liveLocalRefs_ = 0;
    friend struct FakeJniFunctions;
};
