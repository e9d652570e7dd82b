// Length-limited Huffman codes: plain Huffman construction, with the frequencies flattened
// and the code rebuilt while the longest code is too long.
#include "HuffmanLengths.h"

#include <algorithm>
#include <queue>

namespace vokpack {

namespace {

// Depths of a Huffman tree over the used symbols.
std::vector<uint8_t> huffmanDepths(const std::vector<uint64_t>& freq) {
  const size_t n = freq.size();
  std::vector<uint8_t> depth(n, 0);
  struct Node {
    uint64_t weight;
    int index;
  };
  auto heavier = [](const Node& a, const Node& b) { return a.weight > b.weight || (a.weight == b.weight && a.index > b.index); };
  std::priority_queue<Node, std::vector<Node>, decltype(heavier)> queue(heavier);
  std::vector<int> parent;
  std::vector<int> leafNode(n, -1);
  for (size_t s = 0; s < n; s++) {
    if (freq[s] == 0) continue;
    leafNode[s] = int(parent.size());
    parent.push_back(-1);
    queue.push({freq[s], leafNode[s]});
  }
  if (parent.empty()) return depth;
  if (parent.size() == 1) {
    for (size_t s = 0; s < n; s++)
      if (leafNode[s] >= 0) depth[s] = 1;
    return depth;
  }
  while (queue.size() > 1) {
    const Node a = queue.top();
    queue.pop();
    const Node b = queue.top();
    queue.pop();
    const int joined = int(parent.size());
    parent.push_back(-1);
    parent[a.index] = joined;
    parent[b.index] = joined;
    queue.push({a.weight + b.weight, joined});
  }
  for (size_t s = 0; s < n; s++) {
    if (leafNode[s] < 0) continue;
    unsigned d = 0;
    for (int node = leafNode[s]; parent[node] >= 0; node = parent[node]) d++;
    depth[s] = uint8_t(std::min(d, 255u));
  }
  return depth;
}

}  // namespace

std::vector<uint8_t> limitedCodeLengths(const std::vector<uint32_t>& freq, unsigned maxLength) {
  std::vector<uint64_t> weights(freq.begin(), freq.end());
  for (;;) {
    std::vector<uint8_t> lengths = huffmanDepths(weights);
    if (*std::max_element(lengths.begin(), lengths.end()) <= maxLength) return lengths;
    // Flatten: rare symbols gain weight relative to common ones, the tree gets shallower.
    for (uint64_t& w : weights)
      if (w != 0) w = (w >> 1) | 1;
  }
}

std::vector<uint32_t> canonicalCodes(const std::vector<uint8_t>& lengths) {
  unsigned count[17] = {};
  for (uint8_t l : lengths) count[l]++;
  count[0] = 0;
  uint32_t next[17] = {};
  uint32_t code = 0;
  for (unsigned l = 1; l <= 16; l++) {
    code = (code + count[l - 1]) << 1;
    next[l] = code;
  }
  std::vector<uint32_t> codes(lengths.size(), 0);
  for (size_t s = 0; s < lengths.size(); s++)
    if (lengths[s] != 0) codes[s] = next[lengths[s]]++;
  return codes;
}

}  // namespace vokpack
