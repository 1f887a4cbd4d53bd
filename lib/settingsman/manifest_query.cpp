// The getters through which the pages and the shell build manifest pages.
#include "lib/settingsman/manifest.h"
#include "lib/settingsman/manifest_tables.h"

namespace {

// A live view, not a copy: each getter sees the counts and records as they stand at the moment of
// the call.
const ManifestTables& T = manifest_tables;

// The bound is the live count, not the capacity: with 3 pages loaded, index 3 gives null although
// the array has 24 slots.
const ManifestPage* page_at(u64 i) { return i < T.page_count ? &T.pages[i] : nullptr; }

const ManifestRecord* record_at(u64 i) { return i < T.record_count ? &T.records[i] : nullptr; }

}  // namespace

u64 manifest_app_count() { return T.app_count; }

const char* manifest_app_name(u64 app) { return app < T.app_count ? manifest_string(T.apps[app].name) : nullptr; }

u64 manifest_page_count() { return T.page_count; }

const char* manifest_page_id(u64 page) {
  const ManifestPage* p = page_at(page);
  return p ? manifest_string(p->id) : nullptr;
}

const char* manifest_page_title(u64 page) {
  const ManifestPage* p = page_at(page);
  return p ? manifest_string(p->title) : nullptr;
}

const char* manifest_page_group(u64 page) {
  const ManifestPage* p = page_at(page);
  return p ? manifest_string(p->group) : nullptr;
}

// 0 is also the index of the first record, so a caller must check the page index itself or pair
// this with the record count.
u64 manifest_page_first_record(u64 page) {
  const ManifestPage* p = page_at(page);
  return p ? p->first_record : 0;
}

u64 manifest_page_record_count(u64 page) {
  const ManifestPage* p = page_at(page);
  return p ? p->record_count : 0;
}

u64 manifest_page_app(u64 page) {
  const ManifestPage* p = page_at(page);
  return p ? p->app : MANIFEST_NONE;
}

// Exact, case-sensitive search in table order; if two pages share an id, the lower index wins. The
// id must not be null, as it is read at once.
u64 manifest_page_find(const char* id) {
  for (u64 i = 0; i < T.page_count; i++) {
    const char* s = manifest_string(T.pages[i].id);
    u64 k = 0;
    // Testing s[k] ends the loop at the terminator when both strings are equal, so neither is read
    // past its end.
    for (; s[k] && s[k] == id[k]; k++) {
    }
    // Equal here only if both strings ended together: "net" against "network" stops at k = 3 with
    // NUL and 'w', so no match.
    if (s[k] == id[k]) return i;
  }
  return MANIFEST_NONE;
}

u64 manifest_record_count() { return T.record_count; }

u64 manifest_record_kind(u64 record) {
  const ManifestRecord* r = record_at(record);
  return r ? r->kind : 0;
}

u64 manifest_field_type(u64 record) {
  const ManifestRecord* r = record_at(record);
  return r ? r->type : 0;
}

// 0 also means the left column, so it does not tell a bad index from a left-hand record.
u64 manifest_record_column(u64 record) {
  const ManifestRecord* r = record_at(record);
  return r ? r->column : 0;
}

const char* manifest_record_key(u64 record) {
  const ManifestRecord* r = record_at(record);
  return r ? manifest_string(r->key) : nullptr;
}

const char* manifest_record_label(u64 record) {
  const ManifestRecord* r = record_at(record);
  return r ? manifest_string(r->label) : nullptr;
}

// Null has two causes: an index out of range, or a record whose handle is 0.
const char* manifest_field_extra(u64 record) {
  const ManifestRecord* r = record_at(record);
  return r ? manifest_string(r->extra) : nullptr;
}

const char* manifest_field_read(u64 record) {
  const ManifestRecord* r = record_at(record);
  return r ? manifest_string(r->read) : nullptr;
}

const char* manifest_field_write(u64 record) {
  const ManifestRecord* r = record_at(record);
  return r ? manifest_string(r->write) : nullptr;
}

u64 manifest_note_level(u64 record) {
  const ManifestRecord* r = record_at(record);
  return r ? r->level : 0;
}
