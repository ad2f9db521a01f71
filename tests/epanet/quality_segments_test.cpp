// The parcels of the pipes and plug-flow tanks: every operation of the shared pool against a plain
// double-ended queue that does the same sums, over queues whose rings wrap, grow and are reused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <iomanip>
#include <random>
#include <string>
#include <vector>

#include "quality_segments.h"

namespace velto::test {
namespace {

using epanet::Segment;
using epanet::SegmentPool;
using epanet::SegmentQueue;

// The behaviour the pool keeps, written the plain way.
struct ModelQueue {
  std::deque<Segment> segs;

  void pushBack(double v, double c, double ctol) {
    if (v <= 0.0)
      return;
    if (!segs.empty() && std::abs(segs.back().c - c) <= ctol) {
      Segment& last = segs.back();
      last.c += (c - last.c) * (v / (last.v + v));
      last.v += v;
      return;
    }
    segs.push_back(Segment{v, c});
  }
  double take(double v, double& mass, bool fromFront) {
    double taken = 0.0;
    while (v > 0.0 && !segs.empty()) {
      Segment& s = fromFront ? segs.front() : segs.back();
      const double part = std::min(s.v, v);
      mass += s.c * part;
      taken += part;
      if (s.v > v) {
        s.v -= v;
        return taken;
      }
      v -= s.v;
      fromFront ? segs.pop_front() : segs.pop_back();
    }
    return taken;
  }
};

std::vector<Segment> contents(const SegmentPool& pool, const SegmentQueue& q) {
  std::vector<Segment> out;
  const epanet::SegmentRun run = pool.run(q);
  out.insert(out.end(), run.first, run.first + run.firstCount);
  out.insert(out.end(), run.second, run.second + run.secondCount);
  return out;
}

void expectSame(const SegmentPool& pool, const SegmentQueue& q, const ModelQueue& model,
                const std::string& where) {
  const std::vector<Segment> got = contents(pool, q);
  ASSERT_EQ(got.size(), model.segs.size()) << where;
  ASSERT_EQ(static_cast<std::size_t>(SegmentPool::size(q)), model.segs.size()) << where;
  double volume = 0.0;
  double mass = 0.0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    // Bit for bit: the pool's sums are the model's, in the same order.
    ASSERT_EQ(got[i].v, model.segs[i].v) << where << ", segment " << i;
    ASSERT_EQ(got[i].c, model.segs[i].c) << where << ", segment " << i;
    volume += model.segs[i].v;
    mass += model.segs[i].c * model.segs[i].v;
  }
  double gotVolume = -1.0;
  double gotMass = -1.0;
  pool.totals(q, gotVolume, gotMass);
  EXPECT_EQ(gotVolume, volume) << where;
  EXPECT_EQ(gotMass, mass) << where;
  EXPECT_EQ(pool.mass(q), mass) << where;
  EXPECT_EQ(pool.average(q, -7.0), volume > 0.0 ? mass / volume : -7.0) << where;
  if (!got.empty()) {
    EXPECT_EQ(pool.front(q).c, model.segs.front().c) << where;
    EXPECT_EQ(pool.back(q).c, model.segs.back().c) << where;
  }
}

TEST(SegmentPool, EveryOperationKeepsTheOrderAndSumsOfAPlainQueue) {
  // Several queues in one pool, so that rings grow while others hold theirs, are given back and
  // taken again; the volumes taken are about what is pushed, so the fronts go round the rings.
  for (const unsigned seed : {1U, 2U, 3U, 4U}) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    SegmentPool pool;
    std::vector<SegmentQueue> queues(6);
    std::vector<ModelQueue> models(6);
    std::size_t largest = 0;
    for (int step = 0; step < 20000; ++step) {
      const std::size_t k = random() % queues.size();
      SegmentQueue& q = queues[k];
      ModelQueue& m = models[k];
      const int op = static_cast<int>(random() % 100);
      // Qualities from a few values, so that pushes within the tolerance merge now and then.
      const double c = static_cast<double>(random() % 5) * 0.25;
      const double v = unit(random) * 2.0;
      const std::string where = "seed " + std::to_string(seed) + ", step " + std::to_string(step) + ", op " +
                                std::to_string(op) + ", queue " + std::to_string(k);
      if (op < 45) {
        pool.pushBack(q, v, c, op % 3 == 0 ? 0.3 : 0.0);
        m.pushBack(v, c, op % 3 == 0 ? 0.3 : 0.0);
      } else if (op < 88) {
        double gotMass = 0.5;
        double modelMass = 0.5;
        const double want = v * (k == 0 ? 0.5 : 1.1);  // queue 0 grows, the others stay short
        ASSERT_EQ(pool.takeFront(q, want, gotMass), m.take(want, modelMass, true)) << where;
        ASSERT_EQ(gotMass, modelMass) << where;
      } else if (op < 93) {
        double gotMass = 0.0;
        double modelMass = 0.0;
        ASSERT_EQ(pool.takeBack(q, v, gotMass), m.take(v, modelMass, false)) << where;
        ASSERT_EQ(gotMass, modelMass) << where;
      } else if (op < 99) {
        pool.reverse(q);
        m.segs = std::deque<Segment>(m.segs.rbegin(), m.segs.rend());
      } else if (k != 0) {
        pool.clearQueue(q);
        m.segs.clear();
      }
      expectSame(pool, q, m, where);
      largest = std::max(largest, m.segs.size());
      if (HasFatalFailure())
        return;
    }
    // Every queue still holds its own water after all the others' rings moved around it.
    for (std::size_t k = 0; k < queues.size(); ++k)
      expectSame(pool, queues[k], models[k], "end, queue " + std::to_string(k));
    EXPECT_GT(largest, 64U) << "no ring doubled far";
  }
}

TEST(SegmentPool, EmptyQueuesAndNothingToMove) {
  SegmentPool pool;
  SegmentQueue q;
  double mass = 0.0;
  EXPECT_EQ(pool.takeFront(q, 1.0, mass), 0.0);
  EXPECT_EQ(pool.takeBack(q, 1.0, mass), 0.0);
  pool.reverse(q);
  pool.pushBack(q, 0.0, 1.0, 0.0);  // no water, no parcel
  pool.pushBack(q, -1.0, 1.0, 0.0);
  EXPECT_EQ(SegmentPool::size(q), 0);
  EXPECT_EQ(pool.average(q, 3.5), 3.5);
  const epanet::SegmentRun run = pool.run(q);
  EXPECT_EQ(run.firstCount + run.secondCount, 0);
  // Emptied by taking, then filled again.
  pool.pushBack(q, 2.0, 1.0, 0.0);
  EXPECT_EQ(pool.takeFront(q, 5.0, mass), 2.0);
  EXPECT_EQ(mass, 2.0);
  EXPECT_EQ(SegmentPool::size(q), 0);
  pool.pushBack(q, 1.0, 4.0, 0.0);
  pool.pushBack(q, 1.0, 6.0, 0.0);
  EXPECT_EQ(pool.average(q, 0.0), 5.0);
  pool.clearQueue(q);
  EXPECT_EQ(SegmentPool::size(q), 0);
  EXPECT_EQ(q.base, -1);
}

// Water added at the back of a parcel of its own quality leaves that quality exactly as it was:
// the weighted mean of 0.7 and 0.7 over these volumes would round to 0.6999999999999998.
TEST(SegmentPool, WaterOfTheBackParcelsQualityKeepsItExactly) {
  SegmentPool pool;
  SegmentQueue q;
  pool.pushBack(q, 0.3, 0.7, 0.01);
  for (const double v : {0.1, 0.2, 0.05, 1.3}) {
    pool.pushBack(q, v, 0.7, 0.01);
    EXPECT_EQ(pool.back(q).c, 0.7) << "after adding " << v << ": " << std::setprecision(17) << pool.back(q).c;
  }
  EXPECT_EQ(SegmentPool::size(q), 1);
  EXPECT_DOUBLE_EQ(pool.back(q).v, 1.95);
}

}  // namespace
}  // namespace velto::test
