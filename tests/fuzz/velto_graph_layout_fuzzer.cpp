// Feeds byte-coded graphs to the layered layout: repeated and empty ids, self parents, cycles,
// unknown parents, zero, huge and non-finite sizes and gaps. Nothing may crash; a refusal holds
// n zero entries; a layout holds finite positions inside its size and routes of 1 + 3k points.

#include <velto/app/projects_client/velto_graph_layout.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

class ByteReader {
public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
  bool done() const { return at_ >= size_; }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

double measure(std::uint8_t code) {
  switch (code) {
    case 0:
      return 0.0;
    case 1:
      return std::numeric_limits<double>::quiet_NaN();
    case 2:
      return std::numeric_limits<double>::infinity();
    case 3:
      return -5.0;
    case 4:
      return 1e300;
    default:
      return double(code) / 2.0;
  }
}

// Ids are one byte's text, so repeats are common; 0 is the empty id.
std::string idOf(std::uint8_t code) {
  return code == 0 ? std::string() : "v" + std::to_string(code % 64);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader reader(data, size);
  const double nodeGap = measure(reader.next());
  const double layerGap = measure(reader.next());
  std::vector<velto::app::LayeredVertex> vertices;
  while (!reader.done() && vertices.size() < 96) {
    velto::app::LayeredVertex v;
    v.id = idOf(reader.next());
    v.width = measure(reader.next());
    v.height = measure(reader.next());
    const int parents = reader.next() % 5;
    for (int k = 0; k < parents; ++k) {
      v.parentIds.push_back(idOf(reader.next()));
    }
    vertices.push_back(std::move(v));
  }
  const velto::app::LayeredDag dag = velto::app::layoutLayeredDag(vertices, nodeGap, layerGap);
  check(dag.positions.size() == vertices.size() && dag.layers.size() == vertices.size() &&
        dag.routes.size() == vertices.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    if (!dag.ok) {
      check(dag.positions[i].x == 0.0 && dag.positions[i].y == 0.0 && dag.layers[i] == 0);
      continue;
    }
    check(std::isfinite(dag.positions[i].x) && std::isfinite(dag.positions[i].y));
    check(dag.positions[i].x >= 0.0 && dag.positions[i].x <= dag.width);
    check(dag.positions[i].y >= 0.0 && dag.positions[i].y <= dag.height);
    for (const auto& route : dag.routes[i]) {
      check(route.points.size() >= 4 && route.points.size() % 3 == 1);
    }
  }
  if (!dag.ok) {
    check(dag.width == 0.0 && dag.height == 0.0);
  }
  return 0;
}
