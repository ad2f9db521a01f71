/*
 * Drives a NumericPropertyBinding against a small model in metres and checks its protocol of idle,
 * editing and edited. beginEdit records the baselines, userEdited turns the typed display value
 * into a pending model value, and commit passes that value to the setter or leaves the edit open.
 * The table test opens an edit at 200 cm on a fresh Model for each row and then looks at state,
 * pending value and recorded writes. The random test runs the same operations on the binding and
 * on a reference and compares the two after every step.
 */
#include <velto/app/widgets/numeric_property_binding.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using velto::app::NumericEditState;
using velto::app::NumericPropertyBinding;

// A model value in metres shown in centimetres ("cm") or metres ("m"); other keys cannot be shown.
struct Model {
  std::optional<double> value = 2.0;
  enum class Setter { Accept, Refuse, Throw, CommitInside } setterMode = Setter::Accept;
  std::vector<double> writes;
  NumericPropertyBinding binding;

  // The callbacks capture this, so a Model has to stay where it was built: the lambdas of a copy
  // would still read and write the original.
  Model() {
    binding.getter = [this] { return value; };
    binding.setter = [this](double v) {
      // Recorded before the mode is looked at, so refused and throwing attempts show up in writes
      // as well.
      writes.push_back(v);
      switch (setterMode) {
        case Setter::Refuse:
          return false;
        case Setter::Throw:
          throw std::runtime_error("store failed");
        case Setter::CommitInside:
          // Runs while the outer commit is still inside this setter. With the mode unchanged, a
          // nested commit that reached the setter would call it again without end.
          binding.commit();  // a focus change caused by the write
          binding.clearEdit();
          break;
        case Setter::Accept:
          break;
      }
      // Refuse and Throw never get here, so after a failed write the model still equals the
      // baseline and a later commit can try again.
      value = v;
      return true;
    };
    binding.toDisplay = [](double v, const QByteArray& key) -> std::optional<double> {
      if (key == "cm")
        return v * 100.0;
      if (key == "m")
        return v;
      return std::nullopt;
    };
    binding.fromDisplay = [](double v, const QByteArray& key) -> std::optional<double> {
      if (key == "cm")
        return v / 100.0;
      if (key == "m")
        return v;
      // Known in this direction only: a finite typed number then converts to something unusable.
      // beginEdit could not open an edit with this key, so the row that needs it swaps editUnitKey
      // afterwards.
      if (key == "nan")
        return std::nan("");
      return std::nullopt;
    };
  }
};

constexpr double inf = std::numeric_limits<double>::infinity();

TEST(NumericPropertyBindingTest, BeginEditOnlyFromIdleWithAShowableModelValue) {
  struct Case {
    const char* name;
    std::optional<double> model;
    QByteArray key;
    double shown;
    bool begins;
  };
  const Case cases[] = {
      {"showable", 2.0, "cm", 200.0, true},          {"shown not finite", 2.0, "cm", std::nan(""), false},
      {"shown infinite", 2.0, "cm", inf, false},     {"no model value", std::nullopt, "cm", 200.0, false},
      {"model not finite", inf, "cm", 200.0, false}, {"unknown unit", 2.0, "ft", 200.0, false},
  };
  for (const Case& c : cases) {
    Model m;
    m.value = c.model;
    EXPECT_EQ(c.begins, m.binding.beginEdit(c.key, c.shown)) << c.name;
    EXPECT_EQ(c.begins ? NumericEditState::Editing : NumericEditState::Idle, m.binding.state) << c.name;
    if (c.begins) {
      EXPECT_EQ(2.0, m.binding.baselineModelValue);
      EXPECT_EQ(c.shown, m.binding.baselineDisplayValue);  // what the editor showed, not a conversion
      EXPECT_EQ(c.key, m.binding.editUnitKey);
      // A second begin changes nothing.
      EXPECT_FALSE(m.binding.beginEdit("m", 5.0)) << c.name;
      EXPECT_EQ(c.shown, m.binding.baselineDisplayValue);
      EXPECT_EQ("cm", m.binding.editUnitKey);
    }
  }
}

// Each row: what the user and the model do after beginEdit("cm", 200), and what must follow.
TEST(NumericPropertyBindingTest, TransitionTable) {
  struct Case {
    const char* name;
    std::function<void(Model&)> act;
    NumericEditState state;
    // In an open edit, empty means either that nothing differs from the baseline or that the typed
    // value cannot be used; Editing or Edited tells the two apart.
    std::optional<double> pending;
    std::vector<double> writes;
  };
  const auto type = [](double v) { return [v](Model& m) { m.binding.userEdited(v); }; };
  const auto typeCommit = [](double v) {
    return [v](Model& m) {
      m.binding.userEdited(v);
      m.binding.commit();
    };
  };
  const Case cases[] = {
      {"typed", type(250.0), NumericEditState::Edited, 2.5, {}},
      {"typed back",
       [](Model& m) {
         m.binding.userEdited(250);
         // Equal to the shown baseline again, so the state drops from Edited to Editing and the
         // 2.5 left by the line before has to go.
         m.binding.userEdited(200);
       },
       NumericEditState::Editing,
       std::nullopt,
       {}},
      {"typed not a number", type(std::nan("")), NumericEditState::Edited, std::nullopt, {}},
      {"commit writes", typeCommit(250.0), NumericEditState::Idle, std::nullopt, {2.5}},
      {"commit while editing",
       [](Model& m) { m.binding.commit(); },
       NumericEditState::Idle,
       std::nullopt,
       {}},
      {"commit of typed back",
       [](Model& m) {
         m.binding.userEdited(250);
         m.binding.userEdited(200);
         m.binding.commit();
       },
       NumericEditState::Idle,
       std::nullopt,
       {}},
      {"same model value",
       [](Model& m) {
         // With 199 as the shown baseline, 200 counts as an edit and gives 200 / 100 = 2.0
         // pending. That equals the model baseline, so commit closes the edit without calling the
         // setter.
         m.binding.baselineDisplayValue = 199.0;  // the editor rounded
         m.binding.userEdited(200);
         m.binding.commit();
       },
       NumericEditState::Idle,
       std::nullopt,
       {}},
      {"unusable text",
       [](Model& m) {
         m.binding.userEdited(inf);
         m.binding.commit();
       },
       NumericEditState::Edited,
       std::nullopt,
       {}},
      {"model changed",
       [](Model& m) {
         m.binding.userEdited(250);
         // The edit began at 2.0, so commit finds another value in the model and must not
         // overwrite it; the pending 2.5 stays for the user.
         m.value = 3.0;
         m.binding.commit();
       },
       NumericEditState::Edited,
       2.5,
       {}},
      {"model gone",
       [](Model& m) {
         m.binding.userEdited(250);
         m.value.reset();
         m.binding.commit();
       },
       NumericEditState::Edited,
       2.5,
       {}},
      {"refused twice",
       [](Model& m) {
         m.setterMode = Model::Setter::Refuse;
         m.binding.userEdited(250);
         m.binding.commit();
         m.binding.commit();
       },
       NumericEditState::Edited,
       2.5,
       {2.5, 2.5}},
      {"rejected by accept",
       [](Model& m) {
         // Holds in either unit, since -100 cm and -1 m are both negative. A rejected value leaves
         // the edit open with nothing pending.
         m.binding.accept = [](double v) { return v >= 0; };
         m.binding.userEdited(-100);
         m.binding.commit();
       },
       NumericEditState::Edited,
       std::nullopt,
       {}},
      {"conversion gives nan",
       [](Model& m) {
         m.binding.editUnitKey = "nan";
         m.binding.userEdited(250);
       },
       NumericEditState::Edited,
       std::nullopt,
       {}},
      {"nested commit ignored",
       [](Model& m) {
         m.setterMode = Model::Setter::CommitInside;
         m.binding.userEdited(250);
         m.binding.commit();
       },
       NumericEditState::Idle,
       std::nullopt,
       {2.5}},
      {"clear",
       [](Model& m) {
         m.binding.userEdited(250);
         m.binding.clearEdit();
       },
       NumericEditState::Idle,
       std::nullopt,
       {}},
  };
  for (const Case& c : cases) {
    Model m;
    ASSERT_TRUE(m.binding.beginEdit("cm", 200.0));
    c.act(m);
    EXPECT_EQ(c.state, m.binding.state) << c.name;
    EXPECT_EQ(c.pending, m.binding.pendingModelValue) << c.name;
    EXPECT_EQ(c.writes, m.writes) << c.name;
    if (c.state == NumericEditState::Idle) {
      EXPECT_TRUE(m.binding.editUnitKey.isEmpty()) << c.name;
    }
  }
}

TEST(NumericPropertyBindingTest, ThrowingSetterLeavesTheEditOpenAndPassesTheException) {
  Model m;
  m.setterMode = Model::Setter::Throw;
  ASSERT_TRUE(m.binding.beginEdit("cm", 200.0));
  m.binding.userEdited(300.0);
  EXPECT_THROW(m.binding.commit(), std::runtime_error);
  EXPECT_EQ(NumericEditState::Edited, m.binding.state);
  EXPECT_EQ(3.0, m.binding.pendingModelValue);
  m.setterMode = Model::Setter::Accept;
  // Reaches the setter only if the exception did not leave the binding believing that a commit is
  // still running; 300 / 100 = 3.0 is then stored.
  m.binding.commit();
  EXPECT_EQ(NumericEditState::Idle, m.binding.state);
  EXPECT_EQ(3.0, m.value);
}

// The protocol as a few lines of its own, driven with the binding through random sequences.
struct Reference {
  // The numbers have to follow the order of NumericEditState, since the test compares them through
  // a cast to int.
  int state = 0;  // 0 idle, 1 editing, 2 edited
  double baselineModel = 0, baselineDisplay = 0;
  std::optional<double> pending;
  std::vector<double> writes;
};

TEST(NumericPropertyBindingTest, RandomSequencesFollowTheReferenceProtocol) {
  // An unset, unreadable, zero or negative variable gives 300 rounds.
  const int rounds = qEnvironmentVariableIntValue("VELTO_BINDING_ROUNDS") > 0
                         ? qEnvironmentVariableIntValue("VELTO_BINDING_ROUNDS")
                         : 300;
  // A fixed seed repeats the same sequence with the same standard library, so a reported round and
  // step can be run again.
  std::mt19937 random(47);
  for (int round = 0; round < rounds; ++round) {
    Model m;
    Reference r;
    std::optional<double> refModel = m.value;
    for (int step = 0; step < 40; ++step) {
      const int op = std::uniform_int_distribution<int>(0, 8)(random);
      const double typed = std::uniform_int_distribution<int>(0, 4)(random) * 100.0;
      switch (op) {
        case 0: {  // begin
          const bool ok = m.binding.beginEdit("cm", typed);
          const bool expect = r.state == 0 && refModel.has_value();
          ASSERT_EQ(expect, ok);
          if (expect) {
            // The old writes are carried over because m.writes spans the whole round, not one
            // edit.
            r = Reference{1, *refModel, typed, std::nullopt, r.writes};
          }
          break;
        }
        case 1:
        case 2:  // type, sometimes back to the start
          m.binding.userEdited(op == 2 ? r.baselineDisplay : typed);
          if (r.state != 0) {
            const double v = op == 2 ? r.baselineDisplay : typed;
            r.state = v == r.baselineDisplay ? 1 : 2;
            r.pending = r.state == 2 ? std::optional<double>(v / 100.0) : std::nullopt;
          }
          break;
        case 3:  // another editor or an undo changes the model
          // The added 0.01 keeps this value off the whole metres that typing gives: 200 becomes
          // 2.01 and never equals a pending 2.0.
          m.value = refModel = typed / 100.0 + 0.01;
          break;
        case 4:  // the model's refusal or failure changes
          m.setterMode = static_cast<Model::Setter>(std::uniform_int_distribution<int>(0, 3)(random));
          break;
        case 5:
        case 6: {  // commit
          bool threw = false;
          try {
            m.binding.commit();
          } catch (const std::runtime_error&) {
            threw = true;
          }
          if (r.state == 1) {
            // An edit with nothing typed closes whatever the model holds, even when it has no
            // value.
            r.state = 0;
            r.pending.reset();
          } else if (r.state == 2 && r.pending && refModel && *refModel == r.baselineModel) {
            if (*r.pending == r.baselineModel) {
              r.state = 0;
              r.pending.reset();
            } else {
              // Only reached while the model still holds the baseline. The write counts before its
              // outcome is known, as in the setter.
              r.writes.push_back(*r.pending);
              const bool accepted =
                  m.setterMode == Model::Setter::Accept || m.setterMode == Model::Setter::CommitInside;
              ASSERT_EQ(m.setterMode == Model::Setter::Throw, threw);
              if (accepted) {
                refModel = *r.pending;
                r.state = 0;
                r.pending.reset();
              }
            }
          }
          break;
        }
        case 7:
          m.binding.clearEdit();
          r.state = 0;
          r.pending.reset();
          break;
        default:  // the entity goes away or comes back
          // Comes back as 1.0, so an edit begun at 2.0 stays blocked while one begun at 1.0 can
          // commit again.
          m.value = refModel = refModel ? std::nullopt : std::optional<double>(1.0);
          break;
      }
      ASSERT_EQ(r.state, static_cast<int>(m.binding.state)) << "round " << round << " step " << step;
      ASSERT_EQ(r.pending, m.binding.pendingModelValue) << "round " << round << " step " << step;
      ASSERT_EQ(r.writes, m.writes) << "round " << round << " step " << step;
      ASSERT_EQ(refModel, m.value);
    }
  }
}

}  // namespace
