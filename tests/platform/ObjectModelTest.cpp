/*
 * Checks GUID parsing, reference counting, interface queries and component ownership with small
 * classes. ISquare extends IShape while IColoured stands beside them, so queries can go up a chain
 * or across to a sibling; IUnrelated is the one TSquare does not offer. Counted objects end with
 * their last ComPtr, whereas components belong to their owner whatever references exist. The
 * destroyed flags live in the tests, outside the objects, so they can be read after an object is
 * gone.
 */
#include <gtest/gtest.h>

#include "platform/rtl/System.h"
#include "platform/vcl/Classes.h"

namespace {

// IID is what a query asks for. Base names the parent interface, which lets an object that lists
// only ISquare answer for IShape too.
struct IShape : IInterface {
  static constexpr TGUID IID = StringToGUID("{6F1B6E2A-0C5D-4F43-9E0B-1A2B3C4D5E60}");
  using Base = IInterface;
  virtual int Sides() = 0;
};
struct ISquare : IShape {
  static constexpr TGUID IID = StringToGUID("{6F1B6E2A-0C5D-4F43-9E0B-1A2B3C4D5E61}");
  using Base = IShape;
  virtual int Side() = 0;
};
struct IColoured : IInterface {
  static constexpr TGUID IID = StringToGUID("{6F1B6E2A-0C5D-4F43-9E0B-1A2B3C4D5E62}");
  using Base = IInterface;
  virtual int Colour() = 0;
};
struct IUnrelated : IInterface {
  static constexpr TGUID IID = StringToGUID("{6F1B6E2A-0C5D-4F43-9E0B-1A2B3C4D5E63}");
  using Base = IInterface;
};

class TSquare : public TInterfaced<ISquare, IColoured> {
 public:
  // The flag must outlive the object, because the destructor writes through this pointer.
  explicit TSquare(bool* destroyed) : destroyed_(destroyed) {}
  ~TSquare() override { *destroyed_ = true; }
  int Sides() override { return 4; }
  int Side() override { return 2; }
  int Colour() override { return 7; }

 private:
  bool* destroyed_;
};

TEST(ObjectModel, GuidParsesTheRegistryForm) {
  constexpr TGUID guid = StringToGUID("{55A5E848-27FB-4880-8E7C-7F05A9802482}");
  // The first three groups are numbers. D4 holds the other two groups byte by byte in text order,
  // so 8E7C starts it with 8E and the final 82 is D4[7].
  static_assert(guid.D1 == 0x55A5E848 && guid.D2 == 0x27FB && guid.D3 == 0x4880);
  static_assert(guid.D4[0] == 0x8E && guid.D4[7] == 0x82);
  EXPECT_EQ(GUIDToString(guid), u"{55A5E848-27FB-4880-8E7C-7F05A9802482}");
}

TEST(ObjectModel, HexDigitsAreReadInEitherCaseAndNothingElseIsOne) {
  static_assert(StringToGUID("{55a5e848-27fb-4880-8e7c-7f05a9802482}") ==
                StringToGUID("{55A5E848-27FB-4880-8E7C-7F05A9802482}"));
  // Most refused characters are the direct neighbours of the accepted ranges, such as '/' and ':'
  // around the digits or '@' and 'G' around the capitals. '\xB0' is a negative value where char is
  // signed.
  const std::pair<char, int> cases[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},
                                        {'/', -1}, {':', -1}, {'@', -1}, {'G', -1}, {'`', -1}, {'g', -1},
                                        {'x', -1}, {'\0', -1}, {'\xB0', -1}};
  for (const auto& [digit, value] : cases) EXPECT_EQ(HexDigitValue(digit), value) << int(digit);
}

TEST(ObjectModel, CountedObjectLivesWhileReferencesDo) {
  bool destroyed = false;
  ComPtr<ISquare> square(new TSquare(&destroyed));
  {
    ComPtr<IColoured> coloured = Supports<IColoured>(square);
    ASSERT_TRUE(coloured);
    EXPECT_EQ(coloured->Colour(), 7);
    // coloured refers to the same object through another interface, so its reference alone keeps
    // the object alive until the block ends.
    square.reset();
    EXPECT_FALSE(destroyed);
  }
  EXPECT_TRUE(destroyed);
}

// Shut-down work that fails, such as saving settings at the last release.
class TFailingShutDown : public TInterfaced<IUnrelated> {
 public:
  explicit TFailingShutDown(bool* destroyed) : destroyed_(destroyed) {}
  ~TFailingShutDown() override { *destroyed_ = true; }
  // Throws in the step before the destructor; the flag shows whether the destructor still runs
  // after that.
  void BeforeDestruction() override { throw Exception(u"cannot save"); }

 private:
  bool* destroyed_;
};

TEST(ObjectModel, AnErrorOfTheLastReleaseReachesWhoeverReleasedIt) {
  for (const bool byAssignment : {false, true}) {
    SCOPED_TRACE(byAssignment ? "assignment" : "reset");
    bool destroyed = false;
    ComPtr<IUnrelated> reference(new TFailingShutDown(&destroyed));
    // Both ways drop the last reference and must let the exception out, yet still destroy the
    // object and leave the pointer empty. The cast to void gives the two branches of the
    // conditional the same type.
    EXPECT_THROW(byAssignment ? void(reference = nullptr) : reference.reset(), Exception);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(reference);
  }
}

TEST(ObjectModel, BaseInterfacesAreAnsweredWithOneIdentity) {
  bool destroyed = false;
  ComPtr<ISquare> square(new TSquare(&destroyed));
  ComPtr<IShape> shape = Supports<IShape>(square);
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->Sides(), 4);
  // A query for IInterface gives the same pointer whichever interface it starts from, so comparing
  // these pointers tells whether two references mean one object.
  EXPECT_EQ(Supports<IInterface>(square), Supports<IInterface>(Supports<IColoured>(square)));
  EXPECT_EQ(Supports<ISquare>(shape), square);
}

TEST(ObjectModel, SupportsSkipsAndAsThrows) {
  bool destroyed = false;
  ComPtr<ISquare> square(new TSquare(&destroyed));
  // Supports answers a missing interface and an empty reference alike with null. As raises an
  // error for the first but passes an empty reference through as empty.
  EXPECT_FALSE(Supports<IUnrelated>(square));
  EXPECT_FALSE(Supports<IUnrelated>(ComPtr<ISquare>()));
  EXPECT_THROW(As<IUnrelated>(square), EIntfCastError);
  EXPECT_FALSE(As<IUnrelated>(ComPtr<ISquare>()));
  EXPECT_EQ(As<IColoured>(square)->Colour(), 7);
  square.reset();
  EXPECT_TRUE(destroyed);  // the failed queries took no reference
}

class TColouredComponent : public TComponentImpl<TComponent, IColoured> {
 public:
  using TComponentImpl::TComponentImpl;
  int Colour() override { return 3; }
};

TEST(ObjectModel, ComponentReferencesDoNotCount) {
  TComponent owner(nullptr);
  auto* component = new TColouredComponent(&owner);
  {
    // The component has an IInterface base through TComponent and another through IColoured, so a
    // direct cast would be ambiguous; going by way of TComponent picks one.
    ComPtr<IColoured> coloured =
        Supports<IColoured>(static_cast<IInterface*>(static_cast<TComponent*>(component)));
    ASSERT_TRUE(coloured);
    EXPECT_EQ(coloured->Colour(), 3);
  }
  // The only reference has just been released, and the component is still there because its owner
  // decides when it goes.
  EXPECT_EQ(owner.ComponentCount(), 1);
}

TEST(ObjectModel, ComponentNamesAreUniqueWithinTheOwner) {
  TComponent owner(nullptr);
  auto* first = new TComponent(&owner);
  auto* second = new TComponent(&owner);
  first->SetName(u"miTRPNTracepin");
  EXPECT_THROW(second->SetName(u"MITRPNTRACEPIN"), EComponentError);
  EXPECT_EQ(owner.FindComponent(u"mitrpntracepin"), first);
  // Freeing the first component also frees its name, which is why the second can take it below.
  delete first;
  EXPECT_EQ(owner.ComponentCount(), 1);
  second->SetName(u"miTRPNTracepin");
}

}  // namespace
