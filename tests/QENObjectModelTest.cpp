// Object model: reference counting, QueryInterface, metaclasses, _var pointers, component registry
// and TIE adapters.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "QENBaseUnknown.h"
#include "QENComponentRegistry.h"
#include "QENError.h"
#include "QENTie.h"

namespace
{

// TestSquare and TestLabel count themselves here. Tests compare with the value read at their
// start, so a difference at the end means an object leaked or was released too often.
std::atomic<int> g_alive{0}; // objects made from several threads in the registry test

// The virtual base gives a class with several interfaces one QENBaseUnknown part, and so a single
// reference count. The test interfaces follow the same pattern.
class ITestShape : public virtual QENBaseUnknown
{
  QEN_DECLARE_INTERFACE(ITestShape)
public:
  virtual int Sides() const = 0;
};
using ITestShape_var = QENVar<ITestShape>;

class ITestNamed : public virtual QENBaseUnknown
{
  QEN_DECLARE_INTERFACE(ITestNamed)
public:
  virtual const char* Name() const = 0;
};
using ITestNamed_var = QENVar<ITestNamed>;

// Neither implemented by a class here nor served by an adapter, so each query for it must be
// refused.
class ITestUnserved : public virtual QENBaseUnknown
{
  QEN_DECLARE_INTERFACE(ITestUnserved)
};

class TestSquare : public ITestShape, public ITestNamed
{
  QEN_DECLARE_CLASS(TestSquare)
public:
  TestSquare() { ++g_alive; }
  ~TestSquare() override { --g_alive; }
  int Sides() const override { return 4; }
  const char* Name() const override { return "square"; }
};

// Registered below without the creatable form: its metaclass is found by name, but its factory
// yields null.
class TestColoredSquare : public TestSquare
{
  QEN_DECLARE_CLASS(TestColoredSquare)
};

// Derives from QENBaseUnknown in C++ but is registered with QENNull as base, to show that the
// metaclass chain follows the registration and not the C++ inheritance.
class TestRootless : public QENBaseUnknown
{
  QEN_DECLARE_CLASS(TestRootless)
};

// A class that serves ITestNamed only through a TIE adapter.
class TestLabel : public QENBaseUnknown
{
  QEN_DECLARE_CLASS(TestLabel)
public:
  TestLabel() { ++g_alive; }
  ~TestLabel() override { --g_alive; }
  const char* Text() const { return "label"; }
};

// The adapter implements the interface and forwards to the TestLabel returned by Target().
// TestLabel itself does not derive from ITestNamed.
class TIEITestNamedTestLabel : public QENTie<ITestNamed, TestLabel>
{
public:
  using QENTie::QENTie;
  const char* Name() const override { return Target()->Text(); }
};

} // namespace

// These registrations stand at namespace scope and take effect at load, so the tests can find the
// classes by name without any setup.
QEN_IMPLEMENT_CREATABLE_CLASS(TestSquare, QENBaseUnknown)
QEN_IMPLEMENT_CLASS(TestColoredSquare, TestSquare)
QEN_IMPLEMENT_CLASS(TestRootless, QENNull)
QEN_IMPLEMENT_CLASS(TestLabel, QENBaseUnknown)
QEN_REGISTER_TIE(TIEITestNamedTestLabel, TestLabel, ITestNamed)

TEST(QENBaseUnknownTest, ReleaseOfTheLastReferenceDeletes)
{
  const int before = g_alive;
  QENBaseUnknown* o = new TestSquare;
  EXPECT_EQ(g_alive, before + 1);
  // A new object starts with one reference, owned by whoever called new. AddRef and Release return
  // the new count, and at 0 the object is gone and the pointer must not be used.
  EXPECT_EQ(o->GetRefCount(), 1u);
  EXPECT_EQ(o->AddRef(), 2u);
  EXPECT_EQ(o->Release(), 1u);
  EXPECT_EQ(g_alive, before + 1);
  EXPECT_EQ(o->Release(), 0u);
  EXPECT_EQ(g_alive, before);
}

TEST(QENBaseUnknownTest, ConcurrentAddRefReleaseKeepsTheCount)
{
  const int before = g_alive;
  TestSquare* o = new TestSquare;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([o] {
      // Each thread releases only what it added, and the creator's reference is held throughout,
      // so the count moves between 1 and 5 and cannot reach 0 early.
      for (int i = 0; i < 10000; ++i) {
        o->AddRef();
        o->Release();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(o->GetRefCount(), 1u);
  o->Release();
  EXPECT_EQ(g_alive, before);
}

TEST(QENBaseUnknownTest, QueryInterfaceAnswersServedInterfacesOnly)
{
  TestSquare* sq = new TestSquare;
  // Preset to a non-null value, so that a null seen after a refused query must have been written
  // by the call.
  void* out = reinterpret_cast<void*>(1);
  ASSERT_EQ(sq->QueryInterface(ITestNamed::InterfaceId(), &out), S_OK);
  ASSERT_NE(out, nullptr);
  // The void pointer must be cast to exactly the interface asked for, because with several bases
  // its address can differ from that of the object.
  EXPECT_STREQ(static_cast<ITestNamed*>(out)->Name(), "square");
  EXPECT_EQ(sq->GetRefCount(), 2u);
  // A successful query adds a reference that the caller has to release.
  static_cast<ITestNamed*>(out)->Release();

  out = reinterpret_cast<void*>(1);
  EXPECT_EQ(sq->QueryInterface(ITestUnserved::InterfaceId(), &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(sq->QueryInterface(ITestNamed::InterfaceId(), nullptr), E_POINTER);
  // Neither the refused query nor the one without an output pointer may leave a reference behind.
  EXPECT_EQ(sq->GetRefCount(), 1u);

  // An identifier made elsewhere with the same name is the same identifier.
  const QENIID copy{"ITestShape", nullptr};
  EXPECT_TRUE(copy == ITestShape::InterfaceId());
  EXPECT_FALSE(ITestShape::InterfaceId() == ITestNamed::InterfaceId());
  sq->Release();
}

TEST(QENBaseUnknownTest, MetaclassesNameClassModuleAndParents)
{
  // Lives on the stack, so its scope destroys it and Release is not called on it.
  TestColoredSquare c;
  // IsA matches the exact class only, while IsAKindOf also accepts the registered parents.
  EXPECT_TRUE(c.IsA("TestColoredSquare"));
  EXPECT_FALSE(c.IsA("TestSquare"));
  for (const char* kind : {"TestColoredSquare", "TestSquare", "QENBaseUnknown"})
    EXPECT_TRUE(c.IsAKindOf(kind)) << kind;
  EXPECT_FALSE(c.IsAKindOf("QENError"));
  EXPECT_FALSE(c.IsAKindOf(nullptr));
  EXPECT_STREQ(c.GetMetaObject()->GetModuleName(), "KorvaneServices");
  EXPECT_STREQ(c.GetMetaObject()->GetParent()->GetClassName(), "TestSquare");

  TestRootless r;
  EXPECT_TRUE(r.IsAKindOf("TestRootless"));
  EXPECT_FALSE(r.IsAKindOf("QENBaseUnknown")); // registered with base "QENNull"
  EXPECT_EQ(TestRootless::MetaObject()->GetParent(), nullptr);

  // Registered by name at load; the factory makes objects or gives null.
  ASSERT_NE(QENMetaClass::Find("TestSquare"), nullptr);
  // The factory hands over an object with one reference, which the caller releases.
  QENBaseUnknown* made = QENMetaClass::Find("TestSquare")->CreateInstance();
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsA("TestSquare"));
  made->Release();
  EXPECT_EQ(QENMetaClass::Find("TestColoredSquare")->CreateInstance(), nullptr);
  EXPECT_EQ(QENMetaClass::Find("NoSuchClass"), nullptr);
  ASSERT_NE(QENMetaClass::Find("QENError"), nullptr);
  EXPECT_TRUE(QENMetaClass::Find("QENError")->IsAKindOf("QENBaseUnknown"));
}

TEST(QENVarTest, HoldsOneReferenceAndQueriesOnAssignment)
{
  const int before = g_alive;
  {
    QENBaseUnknown_var base;
    // Attach takes over the reference from new without adding another, so the count stays at 1.
    base.Attach(new TestSquare);
    EXPECT_EQ(base->GetRefCount(), 1u);
    {
      ITestShape_var shape = base; // QueryInterface
      ASSERT_TRUE(shape);
      EXPECT_EQ(shape->Sides(), 4);
      EXPECT_EQ(base->GetRefCount(), 2u);
      ITestNamed_var named;
      // The assignment queries the object for ITestNamed, as ITestShape is no base of it.
      named = shape; // across interfaces
      EXPECT_STREQ(named->Name(), "square");
      EXPECT_TRUE(named == shape); // same object through different interfaces
      // A refused query gives a null pointer here, not an error.
      QENVar<ITestUnserved> none = base;
      EXPECT_FALSE(none);
      EXPECT_TRUE(none == nullptr);
    }
    EXPECT_EQ(base->GetRefCount(), 1u);
    QENBaseUnknown_var copy = base;
    QENBaseUnknown_var moved = std::move(copy);
    EXPECT_TRUE(copy.IsNull());
    // The move passed the reference of copy on to moved, so only base and moved count.
    EXPECT_EQ(base->GetRefCount(), 2u);
    QENBaseUnknown_var other;
    other.Attach(new TestSquare);
    EXPECT_FALSE(other == base);
    // Assignment drops the reference that moved held on the first square, leaving base as its
    // single owner.
    moved = other;
    EXPECT_EQ(base->GetRefCount(), 1u);
  }
  EXPECT_EQ(g_alive, before);
}

TEST(QENVarTest, NullUseRaisesAPlatformError)
{
  ITestShape_var shape;
  // Caught by hand rather than with EXPECT_THROW, because the key, return code and text are
  // checked too. The text must name the interface, so a log shows which pointer was null.
  try {
    (void)shape->Sides();
    FAIL() << "no error raised";
  } catch (const QENError& e) {
    EXPECT_STREQ(e.GetMsgKey(), "QENVar.Error.NullPointer");
    EXPECT_EQ(e.GetReturn(), E_POINTER);
    EXPECT_NE(std::string(e.what()).find("ITestShape"), std::string::npos) << e.what();
  }
  EXPECT_THROW((void)*shape, QENError);
  QENBaseUnknown_var base;
  EXPECT_THROW(base->AddRef(), QENError);
}

TEST(QENComponentRegistryTest, InstantiatesRegisteredComponentsOnly)
{
  const int before = g_alive;
  // Returns 1 for a new name, 0 when it replaces an entry and -1 for a null name, as checked
  // further down.
  ASSERT_EQ(QENRegisterComponent("TestSquareComponent", &TestSquare::CreateItself), 1);
  ITestNamed_var named;
  ASSERT_EQ(QENInstantiateComponent("TestSquareComponent", named), S_OK);
  ASSERT_TRUE(named);
  EXPECT_STREQ(named->Name(), "square");
  EXPECT_EQ(named->GetRefCount(), 1u); // the registry kept no reference
  // Assigning null releases the last reference, which destroys the square.
  named = nullptr;
  EXPECT_EQ(g_alive, before);

  void* out = reinterpret_cast<void*>(1);
  const HRESULT missing =
      QENInstantiateComponent("NoSuchComponent", ITestNamed::InterfaceId(), &out);
  // Failure codes are negative, so callers can test the sign without knowing the exact code.
  EXPECT_LT(missing, 0);
  EXPECT_EQ(missing, QEN_E_NOCOMPONENT);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(QENInstantiateComponent("TestSquareComponent", ITestUnserved::InterfaceId(), &out),
            E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(g_alive, before); // the object made for a refused interface is gone
  EXPECT_EQ(QENInstantiateComponent(nullptr, ITestNamed::InterfaceId(), &out), E_INVALIDARG);
  EXPECT_EQ(QENInstantiateComponent("TestSquareComponent", ITestNamed::InterfaceId(), nullptr),
            E_POINTER);

  // A factory that gives nothing is no component.
  ASSERT_EQ(QENRegisterComponent("TestNullComponent", &TestColoredSquare::CreateItself), 1);
  EXPECT_EQ(QENInstantiateComponent("TestNullComponent", ITestNamed::InterfaceId(), &out),
            QEN_E_NOCOMPONENT);

  EXPECT_EQ(QENRegisterComponent("TestSquareComponent", &TestSquare::CreateItself), 0); // replaced
  EXPECT_EQ(QENRegisterComponent(nullptr, &TestSquare::CreateItself), -1);
  EXPECT_EQ(QENUnregisterComponent("TestSquareComponent"), 1);
  EXPECT_EQ(QENUnregisterComponent("TestNullComponent"), 1);
  EXPECT_EQ(QENInstantiateComponent("TestSquareComponent", ITestNamed::InterfaceId(), &out),
            QEN_E_NOCOMPONENT);
}

TEST(QENComponentRegistryTest, RegistrationAndInstantiationFromSeveralThreads)
{
  const int before = g_alive;
  ASSERT_EQ(QENRegisterComponent("TestSharedComponent", &TestSquare::CreateItself), 1);
  std::atomic<int> made{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&made, t] {
      // A name per thread: no other thread touches that entry, so it is present between its own
      // register and unregister calls.
      const std::string own = "TestOwnComponent" + std::to_string(t);
      for (int i = 0; i < 500; ++i) {
        QENRegisterComponent(own.c_str(), &TestSquare::CreateItself);
        if (t == 0)
          QENRegisterComponent("TestSharedComponent",
                               &TestSquare::CreateItself); // replaced while others read
        ITestNamed_var named;
        // The shared entry is replaced by thread 0 but never removed during the loop, so each
        // lookup must find a working factory, old or new.
        if (QENInstantiateComponent("TestSharedComponent", named) == S_OK && named) ++made;
        if (QENInstantiateComponent(own.c_str(), named) == S_OK && named) ++made;
        QENUnregisterComponent(own.c_str());
      }
    });
  for (auto& th : threads) th.join();
  // Four threads, 500 rounds and two objects per round make 4000; one failed instantiation would
  // lower the count.
  EXPECT_EQ(made.load(), 4 * 500 * 2);
  EXPECT_EQ(QENUnregisterComponent("TestSharedComponent"), 1);
  EXPECT_EQ(g_alive, before);
}

TEST(QENTieTest, AdapterServesTheInterfaceForTheImplementation)
{
  const int before = g_alive;
  {
    QENBaseUnknown_var label;
    label.Attach(new TestLabel);
    ITestNamed_var named = label; // made by the registered adapter
    ASSERT_TRUE(named);
    EXPECT_STREQ(named->Name(), "label");
    // GetImpl leads from the adapter back to the object it stands for.
    EXPECT_EQ(named->GetImpl(0), label.Get());
    EXPECT_TRUE(named == label);     // identity is the implementation's
    QENBaseUnknown_var back = named; // a plain conversion: the adapter itself...
    EXPECT_EQ(QENObjectIdentity(back.Get()),
              label.Get()); // ...whose identity is the implementation
    // The adapter covers only ITestNamed and the label has no other interface registered, so this
    // conversion gives null.
    EXPECT_FALSE(QENVar<ITestShape>(named));
  }
  EXPECT_EQ(g_alive, before); // adapter and implementation both released
  // Without the registration the same conversion from a new label finds no adapter and gives null,
  // which shows that the interface came from the adapter alone.
  EXPECT_EQ(QENUnregisterTie("TestLabel", "ITestNamed"), 1);
  QENBaseUnknown_var label;
  label.Attach(new TestLabel);
  EXPECT_FALSE(ITestNamed_var(label));
  label = nullptr;
  EXPECT_EQ(g_alive, before);
}
