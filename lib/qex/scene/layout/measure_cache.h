// Per-node memory of the previous frame's style, measure and arrange results,
// under 64-bit keys made from everything each result depends on. One entry
// per node index, so a tree rebuilt in the same order meets its own entries.
// A tree without a cache (the default) skips every step here.
#pragma once
#include "lib/base/types.h"
#include "lib/qex/scene/tree/style_rules.h"

struct SceneTree;
struct PaintContext;

constexpr u64 CACHE_MAX_ENTRIES = 4096;

struct MeasureCacheEntry {
  u64 measure_key;
  double measured_width, measured_height;
  u64 line_count;
  u64 style_key;
  StyleDecl declaration;
  u64 subtree_key;
  u64 arrange_key;
  double arranged_x, arranged_y, arranged_width, arranged_height;
};

struct MeasureCache {
  MeasureCacheEntry* entries;
  u64 entry_stride;
  u64 prepared_count;
  u64 measure_hits, measure_misses;
  u64 environment_key;
  u64 widget_hash_length;
  u64 theme_hash_length;
  u64 last_measure_key;
  u64 declaration_hash_length;
  u64 style_hits, style_misses;
  u64 subtree_hits, subtree_misses;
  u64 arrange_hits, arrange_misses;
};

// A cache hashing whole widget records, metric arrays and declarations; the
// entry block comes with the first entry needed.
MeasureCache* cache_init(MeasureCache* cache);

// Keys.
u64 cache_mix(u64 a, u64 v);
u64 cache_mix_double(u64 a, double x);
u64 cache_hash_bytes(u64 seed, const void* bytes, u64 n);
// Null when the entry block cannot be obtained (the cache then acts as absent).
MeasureCacheEntry* cache_entry(MeasureCache* cache, u64 index);
u64 cache_sheet_key(const SceneTree* tree, const StyleSheet* sheet);
u64 cache_path_key(u64 parent_key, const ElementPathEntry& entry);

// Steps of the passes; `cache` is the tree's.
bool cache_style_lookup(MeasureCache* cache, u64 node, u64 key, StyleDecl* out);
void cache_style_store(MeasureCache* cache, u64 node, u64 key, const StyleDecl& decl);
void cache_refresh_environment(MeasureCache* cache, const SceneTree* tree, const PaintContext* pc);
bool cache_measure_leaf(MeasureCache* cache, SceneTree* tree, const PaintContext* pc, u64 node, double* w, double* h);
void cache_store_leaf(MeasureCache* cache, SceneTree* tree, u64 node, double w, double h);
// 0 for a node with more than 64 children (it is always measured).
u64 cache_container_key(MeasureCache* cache, SceneTree* tree, u64 node);
bool cache_lookup_container(MeasureCache* cache, u64 node, u64 key, double* w, double* h);
void cache_store_container(MeasureCache* cache, u64 node, u64 key, double w, double h);
void cache_store_subtree_key(MeasureCache* cache, u64 node, u64 key);
// True when the subtree was moved from its cached arrangement instead.
bool cache_arrange(MeasureCache* cache, SceneTree* tree, PaintContext* pc, u64 node, double x, double y, double w,
                   double h);
void cache_shift_subtree(MeasureCache* cache, SceneTree* tree, PaintContext* pc, u64 node, double dx, double dy);
