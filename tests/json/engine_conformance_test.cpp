// Conformance: every file of the JSON parsing test suite (from its package, suite_package.h)
// whose bytes the package kept runs through the parser (read as UTF-8, widened to UTF-16).
// Files that must be accepted parse with kParseOk into the tree nlohmann::ordered_json builds,
// unless one of the engine's own reading rules says otherwise (listed below with the rule).
// Files that must be rejected may be accepted, the parser is lenient: each of them and each
// file left to the parser gives the status its row below says. Every accepted file of the
// first kind is written and read back.
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine_test_util.h"
#include "suite_package.h"

namespace ks {

namespace {

using Peer = nlohmann::ordered_json;

// Files to accept that a reading rule of the engine rejects, with the rule.
const std::map<std::string, const char*> kRuleRejections = {
    {"y_object_empty_key.json", "an empty member name counts as no name (-4)"},
};
// Accepted files whose tree differs from the peer's because of a reading rule of the engine.
const std::map<std::string, const char*> kRuleDifferences = {
    {"y_object_escaped_null_in_key.json", "\\u0000 is removed from the text"},
    {"y_string_null_escape.json", "\\u0000 is removed from the text"},
    {"y_string_allowed_escapes.json", "\\n after any unit but CR reads as CR LF"},
};

// What the parser gives each file that must be rejected (n_) or is left to the parser (i_):
// where it is lenient, and how it fails otherwise. A change in either shows here.
const std::map<std::string, int32_t> kStatusOf = {
    {"i_number_double_huge_neg_exp.json", kParseOk},
    {"i_number_huge_exp.json", kParseOk},
    {"i_number_neg_int_huge_exp.json", kParseOk},
    {"i_number_pos_double_huge_exp.json", kParseOk},
    {"i_number_real_neg_overflow.json", kParseOk},
    {"i_number_real_pos_overflow.json", kParseOk},
    {"i_number_real_underflow.json", kParseOk},
    {"i_number_too_big_neg_int.json", kParseOk},
    {"i_number_too_big_pos_int.json", kParseOk},
    {"i_number_very_big_negative_int.json", kParseOk},
    {"i_object_key_lone_2nd_surrogate.json", kParseOk},
    {"i_string_1st_surrogate_but_2nd_missing.json", kParseOk},
    {"i_string_1st_valid_surrogate_2nd_invalid.json", kParseOk},
    {"i_string_incomplete_surrogate_and_escape_valid.json", kParseOk},
    {"i_string_incomplete_surrogate_pair.json", kParseOk},
    {"i_string_incomplete_surrogates_escape_valid.json", kParseOk},
    {"i_string_invalid_lonely_surrogate.json", kParseOk},
    {"i_string_invalid_surrogate.json", kParseOk},
    {"i_string_inverted_surrogates_U+1D11E.json", kParseOk},
    {"i_string_lone_second_surrogate.json", kParseOk},
    {"i_structure_500_nested_arrays.json", kParseOk},
    {"i_structure_UTF-8_BOM_empty_object.json", kParseBadValue},
    {"n_array_1_true_without_comma.json", kParseBadValue},
    {"n_array_colon_instead_of_comma.json", kParseBadValue},
    {"n_array_comma_after_close.json", kParseBadValue},
    {"n_array_comma_and_number.json", kParseOk},
    {"n_array_double_comma.json", kParseOk},
    {"n_array_double_extra_comma.json", kParseOk},
    {"n_array_extra_close.json", kParseBadValue},
    {"n_array_extra_comma.json", kParseOk},
    {"n_array_incomplete.json", kParseUnclosed},
    {"n_array_incomplete_invalid_value.json", kParseBadValue},
    {"n_array_inner_array_no_comma.json", kParseBadValue},
    {"n_array_items_separated_by_semicolon.json", kParseBadValue},
    {"n_array_just_comma.json", kParseOk},
    {"n_array_just_minus.json", kParseOk},
    {"n_array_missing_value.json", kParseOk},
    {"n_array_newlines_unclosed.json", kParseUnclosed},
    {"n_array_number_and_comma.json", kParseOk},
    {"n_array_number_and_several_commas.json", kParseOk},
    {"n_array_spaces_vertical_tab_formfeed.json", kParseBadValue},
    {"n_array_star_inside.json", kParseBadValue},
    {"n_array_unclosed.json", kParseUnclosed},
    {"n_array_unclosed_trailing_comma.json", kParseUnclosed},
    {"n_array_unclosed_with_new_lines.json", kParseUnclosed},
    {"n_array_unclosed_with_object_inside.json", kParseUnclosed},
    {"n_incomplete_false.json", kParseBadValue},
    {"n_incomplete_null.json", kParseBadValue},
    {"n_incomplete_true.json", kParseBadValue},
    {"n_multidigit_number_then_00.json", kParseOk},
    {"n_number_++.json", kParseOk},
    {"n_number_+1.json", kParseOk},
    {"n_number_+Inf.json", kParseBadValue},
    {"n_number_-01.json", kParseOk},
    {"n_number_-1.0..json", kParseBadValue},
    {"n_number_-2..json", kParseOk},
    {"n_number_-NaN.json", kParseBadValue},
    {"n_number_.-1.json", kParseOk},
    {"n_number_.2e-3.json", kParseOk},
    {"n_number_0.1.2.json", kParseBadValue},
    {"n_number_0.3e+.json", kParseOk},
    {"n_number_0.3e.json", kParseOk},
    {"n_number_0.e1.json", kParseOk},
    {"n_number_0_capital_E+.json", kParseOk},
    {"n_number_0_capital_E.json", kParseOk},
    {"n_number_0e+.json", kParseOk},
    {"n_number_0e.json", kParseOk},
    {"n_number_1.0e+.json", kParseOk},
    {"n_number_1.0e-.json", kParseOk},
    {"n_number_1.0e.json", kParseOk},
    {"n_number_1_000.json", kParseOk},
    {"n_number_1eE2.json", kParseBadValue},
    {"n_number_2.e+3.json", kParseOk},
    {"n_number_2.e-3.json", kParseOk},
    {"n_number_2.e3.json", kParseOk},
    {"n_number_9.e+.json", kParseOk},
    {"n_number_Inf.json", kParseBadValue},
    {"n_number_NaN.json", kParseBadValue},
    {"n_number_U+FF11_fullwidth_digit_one.json", kParseBadValue},
    {"n_number_expression.json", kParseOk},
    {"n_number_hex_1_digit.json", kParseBadValue},
    {"n_number_hex_2_digits.json", kParseBadValue},
    {"n_number_infinity.json", kParseBadValue},
    {"n_number_invalid+-.json", kParseBadValue},
    {"n_number_invalid-negative-real.json", kParseBadValue},
    {"n_number_minus_infinity.json", kParseBadValue},
    {"n_number_minus_sign_with_trailing_garbage.json", kParseBadValue},
    {"n_number_minus_space_1.json", kParseOk},
    {"n_number_neg_int_starting_with_zero.json", kParseOk},
    {"n_number_neg_real_without_int_part.json", kParseOk},
    {"n_number_neg_with_garbage_at_end.json", kParseBadValue},
    {"n_number_real_garbage_after_e.json", kParseBadValue},
    {"n_number_real_without_fractional_part.json", kParseOk},
    {"n_number_starting_with_dot.json", kParseOk},
    {"n_number_with_alpha.json", kParseBadValue},
    {"n_number_with_alpha_char.json", kParseBadValue},
    {"n_number_with_leading_zero.json", kParseOk},
    {"n_object_bad_value.json", kParseBadValue},
    {"n_object_bracket_key.json", kParseBadStructure},
    {"n_object_comma_instead_of_colon.json", kParseBadValue},
    {"n_object_double_colon.json", kParseBadValue},
    {"n_object_emoji.json", kParseBadValue},
    {"n_object_garbage_at_end.json", kParseBadValue},
    {"n_object_key_with_single_quotes.json", kParseOk},
    {"n_object_missing_colon.json", kParseBadStructure},
    {"n_object_missing_key.json", kParseBadStructure},
    {"n_object_missing_semicolon.json", kParseBadStructure},
    {"n_object_missing_value.json", kParseBadValue},
    {"n_object_no-colon.json", kParseBadValue},
    {"n_object_non_string_key.json", kParseOk},
    {"n_object_non_string_key_but_huge_number_instead.json", kParseOk},
    {"n_object_repeated_null_null.json", kParseOk},
    {"n_object_several_trailing_commas.json", kParseBadValue},
    {"n_object_single_quote.json", kParseOk},
    {"n_object_trailing_comma.json", kParseOk},
    {"n_object_trailing_comment.json", kParseBadValue},
    {"n_object_trailing_comment_open.json", kParseBadValue},
    {"n_object_trailing_comment_slash_open.json", kParseBadValue},
    {"n_object_trailing_comment_slash_open_incomplete.json", kParseBadValue},
    {"n_object_two_commas_in_a_row.json", kParseBadValue},
    {"n_object_unquoted_key.json", kParseOk},
    {"n_object_unterminated-value.json", kParseOpenQuote},
    {"n_object_with_single_string.json", kParseBadValue},
    {"n_object_with_trailing_garbage.json", kParseBadValue},
    {"n_single_space.json", kParseOk},
    {"n_string_1_surrogate_then_escape.json", kParseOpenQuote},
    {"n_string_1_surrogate_then_escape_u.json", kParseOpenQuote},
    {"n_string_1_surrogate_then_escape_u1.json", kParseOpenQuote},
    {"n_string_1_surrogate_then_escape_u1x.json", kParseOpenQuote},
    {"n_string_accentuated_char_no_quotes.json", kParseBadValue},
    {"n_string_backslash_00.json", kParseOpenQuote},
    {"n_string_escape_x.json", kParseOk},
    {"n_string_escaped_backslash_bad.json", kParseOpenQuote},
    {"n_string_escaped_ctrl_char_tab.json", kParseOk},
    {"n_string_escaped_emoji.json", kParseOk},
    {"n_string_incomplete_escape.json", kParseOpenQuote},
    {"n_string_incomplete_escaped_character.json", kParseOpenQuote},
    {"n_string_incomplete_surrogate.json", kParseOpenQuote},
    {"n_string_incomplete_surrogate_escape_invalid.json", kParseOk},
    {"n_string_invalid_backslash_esc.json", kParseOk},
    {"n_string_invalid_unicode_escape.json", kParseOk},
    {"n_string_leading_uescaped_thinspace.json", kParseBadValue},
    {"n_string_no_quotes_with_bad_escape.json", kParseBadValue},
    {"n_string_single_doublequote.json", kParseBadValue},
    {"n_string_single_quote.json", kParseOk},
    {"n_string_single_string_no_double_quotes.json", kParseBadValue},
    {"n_string_start_escape_unclosed.json", kParseOpenQuote},
    {"n_string_unescaped_ctrl_char.json", kParseOpenQuote},
    {"n_string_unescaped_newline.json", kParseOk},
    {"n_string_unescaped_tab.json", kParseOk},
    {"n_string_unicode_CapitalU.json", kParseOk},
    {"n_string_with_trailing_garbage.json", kParseBadValue},
    {"n_structure_100000_opening_arrays.json", kParseUnclosed},
    {"n_structure_U+2060_word_joined.json", kParseBadValue},
    {"n_structure_UTF8_BOM_no_data.json", kParseBadValue},
    {"n_structure_angle_bracket_..json", kParseBadValue},
    {"n_structure_angle_bracket_null.json", kParseBadValue},
    {"n_structure_array_trailing_garbage.json", kParseBadValue},
    {"n_structure_array_with_extra_array_close.json", kParseBadValue},
    {"n_structure_array_with_unclosed_string.json", kParseOpenQuote},
    {"n_structure_ascii-unicode-identifier.json", kParseBadValue},
    {"n_structure_capitalized_True.json", kParseBadValue},
    {"n_structure_close_unopened_array.json", kParseBadValue},
    {"n_structure_comma_instead_of_closing_brace.json", kParseUnclosed},
    {"n_structure_double_array.json", kParseOk},
    {"n_structure_end_array.json", kParseBadValue},
    {"n_structure_lone-open-bracket.json", kParseUnclosed},
    {"n_structure_no_data.json", kParseOk},
    {"n_structure_null-byte-outside-string.json", kParseUnclosed},
    {"n_structure_number_with_trailing_garbage.json", kParseBadValue},
    {"n_structure_object_followed_by_closing_object.json", kParseBadValue},
    {"n_structure_object_unclosed_no_value.json", kParseBadStructure},
    {"n_structure_object_with_comment.json", kParseBadValue},
    {"n_structure_object_with_trailing_garbage.json", kParseBadValue},
    {"n_structure_open_array_apostrophe.json", kParseOpenQuote},
    {"n_structure_open_array_comma.json", kParseUnclosed},
    {"n_structure_open_array_object.json", kParseBadStructure},
    {"n_structure_open_array_open_object.json", kParseUnclosed},
    {"n_structure_open_array_open_string.json", kParseOpenQuote},
    {"n_structure_open_array_string.json", kParseUnclosed},
    {"n_structure_open_object.json", kParseUnclosed},
    {"n_structure_open_object_close_array.json", kParseBadValue},
    {"n_structure_open_object_comma.json", kParseBadValue},
    {"n_structure_open_object_open_array.json", kParseBadStructure},
    {"n_structure_open_object_open_string.json", kParseBadValue},
    {"n_structure_open_object_string_with_apostrophes.json", kParseBadValue},
    {"n_structure_open_open.json", kParseBadValue},
    {"n_structure_single_star.json", kParseBadValue},
    {"n_structure_trailing_#.json", kParseBadValue},
    {"n_structure_uescaped_LF_before_string.json", kParseBadValue},
    {"n_structure_unclosed_array.json", kParseUnclosed},
    {"n_structure_unclosed_array_partial_null.json", kParseBadValue},
    {"n_structure_unclosed_array_unfinished_false.json", kParseBadValue},
    {"n_structure_unclosed_array_unfinished_true.json", kParseBadValue},
    {"n_structure_unclosed_object.json", kParseUnclosed},
    {"n_structure_unicode-identifier.json", kParseBadValue},
    {"n_structure_whitespace_U+2060_word_joiner.json", kParseBadValue},
    {"n_structure_whitespace_formfeed.json", kParseOk},
};

// Widens the peer's UTF-8 strings and member names, so that they can be compared with the engine's
// text unit by unit. It does not validate: a stray continuation byte would be taken for the lead
// of a two-byte sequence. The peer's parser has already refused malformed UTF-8.
std::u16string utf8To16(const std::string& s) {
  std::u16string r;
  for (size_t i = 0; i < s.size();) {
    // Plain char may be signed; without the cast a byte such as 0xE4 would be negative, and
    // widening it would not give the lead byte's value.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    int extra;
    // The lead byte tells how many bytes follow. The limits are tested from the highest down,
    // since a four-byte lead such as 0xF0 also passes the test for 0xE0.
    if (c < 0x80) {
      cp = c, extra = 0;
    } else if (c >= 0xF0) {
      // The mask keeps the payload bits of the lead byte: three here, four and five in the
      // branches below.
      cp = c & 7, extra = 3;
    } else if (c >= 0xE0) {
      cp = c & 15, extra = 2;
    } else {
      cp = c & 31, extra = 1;
    }
    i++;
    // Each continuation byte adds six bits: E4 B8 AD goes 4, 0x138, 0x4E2D. The size test keeps a
    // sequence cut off at the end of the text from reading past it.
    for (int k = 0; k < extra && i < s.size(); k++, i++) cp = cp << 6 | (s[i] & 0x3F);
    // Code points above U+FFFF take two units. U+1D11E less 0x10000 is 0xD11E; its upper bits give
    // 0xD800 + 0x34 = 0xD834 and its low ten bits 0xDC00 + 0x11E = 0xDD1E.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      r += static_cast<char16_t>(0xD800 + (cp >> 10));
      r += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      r += static_cast<char16_t>(cp);
    }
  }
  return r;
}

// Empty when node holds the same value as j, else where they differ.
std::string difference(const JsonNode* n, const Peer& j, const std::string& at) {
  // Puts the path of the current node before the reason, as in "$.a[2]: string", so that a failure
  // in a deep tree can be found.
  auto differ = [&](const char* what) { return at + ": " + what; };
  // The peer's type leads, and each case tests the engine's kind before it reads the value, so an
  // accessor is not called on a node of another kind.
  switch (j.type()) {
    case Peer::value_t::null:
      return n->kind == kJsonNull ? "" : differ("not null");
    case Peer::value_t::boolean:
      return n->kind == kJsonBool && truthOf(n) == j.get<bool>() ? "" : differ("boolean");
    case Peer::value_t::number_integer:
      // The peer keeps negative integers in this type and non-negative ones in the unsigned type
      // below; the engine has kJsonInt64 for both. So -5 is compared here and 5 in the next case.
      return n->kind == kJsonInt64 && n->asInt64() == j.get<int64_t>() ? "" : differ("integer");
    case Peer::value_t::number_unsigned:
      // The engine's value is cast to unsigned, so the comparison is between two operands of the
      // same type.
      return n->kind == kJsonInt64 && static_cast<uint64_t>(n->asInt64()) == j.get<uint64_t>()
                 ? ""
                 : differ("unsigned integer");
    case Peer::value_t::number_float:
      // An exact comparison without tolerance: both parsers must round the decimal text to the
      // same double.
      return n->kind == kJsonDouble && n->asDouble() == j.get<double>() ? "" : differ("double");
    case Peer::value_t::string:
      // Both sides are compared as UTF-16 units, so a difference in a surrogate or a line end
      // counts too.
      return n->kind == kJsonString && textOf(n->text()) == utf8To16(j.get<std::string>())
                 ? ""
                 : differ("string");
    case Peer::value_t::array: {
      if (n->kind != kJsonArray) return differ("not an array");
      // Equal counts are settled before the loop, which then can use one index for both sides
      // without running past the end of either.
      if (childCount(n) != static_cast<int32_t>(j.size())) return differ("item count");
      for (int32_t i = 0; i < childCount(n); i++) {
        // The recursion extends the path by the item's index, and the first difference found ends
        // the walk at every level above it.
        std::string d = difference(childAt(n, i), j[static_cast<size_t>(i)],
                                   at + "[" + std::to_string(i) + "]");
        if (!d.empty()) return d;
      }
      return "";
    }
    case Peer::value_t::object: {
      if (n->kind != kJsonObject) return differ("not an object");
      // The peer holds a repeated member name once, so the engine's object must hold it once as
      // well for the counts to agree.
      if (childCount(n) != static_cast<int32_t>(j.size())) return differ("member count");
      int32_t i = 0;
      // ordered_json iterates in insertion order, so i and it move in step and members are paired
      // by position. The same members in another order are therefore a difference.
      for (auto it = j.begin(); it != j.end(); ++it, ++i) {
        const JsonNode* m = childAt(n, i);
        // The name is compared before the value; otherwise swapped members would be reported as
        // wrong values.
        if (textOf(m->key) != utf8To16(it.key())) return differ("member name or order");
        std::string d = difference(m, it.value(), at + "." + it.key());
        if (!d.empty()) return d;
      }
      return "";
    }
    // Reached only by peer types that a parsed JSON text does not give, such as binary; the caller
    // has ruled out a discarded parse.
    default:
      return differ("peer kind");
  }
}

TEST_F(EngineTest, JsonTestSuite) {
  std::vector<suite::File> files;
  std::string error;
  ASSERT_TRUE(suite::readPackage(KS_JSON_SUITE_PACKAGE, &files, &error)) << error;
  int yEqual = 0, yTotal = 0, nAccepted = 0, nTotal = 0, iAccepted = 0, iTotal = 0;
  int notJudged = 0;
  std::set<std::string> statusRows;
  std::vector<std::string> ruleDiffs;
  for (const suite::File& f : files) {
    const std::string& name = f.name;
    const std::string& bytes = f.bytes;
    // The list of files the package could not keep is exact: a U+FFFD elsewhere would be a
    // file read wrongly, a listed file without one a package that now keeps its bytes.
    const bool unrecoverable = suite::kUnrecoverable.count(name) != 0;
    EXPECT_EQ(suite::holdsReplacement(bytes), unrecoverable) << name;
    if (unrecoverable) {
      notJudged++;
      continue;
    }
    std::u16string text(bytes.size() + 1, u'\0');
    const int units = bytes.empty()
                          ? 0
                          : plat::MultiByteToWideChar(plat::kCodePageUtf8, 0, bytes.data(),
                                                      static_cast<int>(bytes.size()), text.data(),
                                                      static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(units));
    Tree t;
    int32_t pos = 0;
    const int32_t status = parse(t.get(), text, 1, &pos);
    if (status == kParseOk && name[0] == 'y') {
      // Written and read back, the text is stable once a lone LF has become CR LF.
      const std::u16string once = write(t.get());
      Tree back, again;
      ASSERT_EQ(parse(back.get(), once), kParseOk) << name;
      const std::u16string twice = write(back.get());
      ASSERT_EQ(parse(again.get(), twice), kParseOk) << name;
      EXPECT_EQ(write(again.get()), twice) << name;
    }
    if (name[0] != 'y') {
      // How lenient the parser is, file by file.
      const auto expected = kStatusOf.find(name);
      if (expected == kStatusOf.end()) {
        ADD_FAILURE() << name << " has no expected status (it gives " << status << ")";
      } else {
        statusRows.insert(name);
        EXPECT_EQ(status, expected->second) << name << " at " << pos;
      }
    }
    switch (name[0]) {
      case 'y': {
        yTotal++;
        if (kRuleRejections.count(name)) {
          EXPECT_NE(status, kParseOk) << name << " is now accepted";
          ruleDiffs.push_back(name + " rejected (" + kRuleRejections.at(name) + ")");
          break;
        }
        EXPECT_EQ(status, kParseOk) << name << " at " << pos;
        if (status != kParseOk) break;
        const Peer peer = Peer::parse(bytes, nullptr, false);
        ASSERT_FALSE(peer.is_discarded()) << name;
        const std::string d = difference(t.get(), peer, "$");
        auto known = kRuleDifferences.find(name);
        if (d.empty()) {
          yEqual++;
          EXPECT_TRUE(known == kRuleDifferences.end()) << name << " now equals the peer's tree";
        } else if (known != kRuleDifferences.end()) {
          ruleDiffs.push_back(name + " differs (" + known->second + ")");
        } else {
          ADD_FAILURE() << name << " differs from the peer's tree at " << d;
        }
        break;
      }
      case 'n':
        nTotal++;
        nAccepted += status == kParseOk;
        break;
      default:
        iTotal++;
        iAccepted += status == kParseOk;
        break;
    }
  }
  printf(
      "JSON test suite: y accepted and equal %d/%d (%zu by rule), n accepted %d/%d, "
      "i accepted %d/%d; %d not judged (bytes not kept by the package)\n",
      yEqual, yTotal, ruleDiffs.size(), nAccepted, nTotal, iAccepted, iTotal, notJudged);
  for (const std::string& r : ruleDiffs) printf("  by rule: %s\n", r.c_str());
  EXPECT_EQ(statusRows.size(), kStatusOf.size()) << "rows of the status table for no file";
  // The whole suite: a lost file would quietly drop its case.
  EXPECT_EQ(yTotal + nTotal + iTotal + notJudged, static_cast<int>(files.size()));
  EXPECT_EQ(notJudged, static_cast<int>(suite::kUnrecoverable.size()));
  EXPECT_EQ(yTotal, 95);
  EXPECT_EQ(nTotal, 176);
  EXPECT_EQ(iTotal, 22);
}

}  // namespace

}  // namespace ks
