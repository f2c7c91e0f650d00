// Process messages through the form in which they cross between processes:
// every kind of value comes back as it went, and records that another
// process could forge are refused without harm.

#include <gtest/gtest.h>

#include <glib.h>

#include <string>
#include <vector>

#include "include/cef_process_message.h"
#include "include/cef_values.h"
#include "src/common/value_codec.h"
#include "src/common/value_wire.h"

namespace {

// Through a GVariant and its serialised bytes, as WebKit carries it.
CefRefPtr<CefProcessMessage> Carry(CefRefPtr<CefProcessMessage> message,
                                   bool main_frame,
                                   const std::string& frame_id,
                                   bool* main_out,
                                   std::string* frame_out) {
  // Sinking turns a floating reference into one this function owns, which the unref at the end
  // gives back.
  GVariant* sent = g_variant_ref_sink(
      cefcompat::MessageToVariant(message, main_frame, frame_id));
  GBytes* bytes = g_variant_get_data_as_bytes(sent);
  // Serialised GVariant bytes do not name their own type, so it is taken from the sent variant.
  // FALSE keeps GLib from assuming that the bytes are in normal form.
  GVariant* received = g_variant_ref_sink(
      g_variant_new_from_bytes(g_variant_get_type(sent), bytes, FALSE));
  CefRefPtr<CefProcessMessage> result =
      cefcompat::VariantToMessage(received, main_out, frame_out);
  // The callers inspect the result after these releases, so the decoded message must not point
  // into the variant or its bytes.
  g_variant_unref(received);
  g_bytes_unref(bytes);
  g_variant_unref(sent);
  return result;
}

TEST(ValueWireTest, CarriesEveryStringAsItIs) {
  const std::string large(1 << 20, 'x');
  // The NUL case needs its explicit length of 4: built from the bare literal, the string would end
  // after "a" and the case would test nothing. The comparison at the end of the loop covers the
  // whole length, so a cut at the first NUL fails.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"ASCII JSON", R"({"type":"extension-message","params":["rt"]})"},
      {"NUL bytes inside", std::string("a\0b\0", 4)},
      {"non-ASCII", "h\xC3\xA9llo \xE2\x9C\x93"},
      {"emoji (a surrogate pair in UTF-16)", "\xF0\x9F\x98\x80!"},
      {"U+FFFD itself", "\xEF\xBF\xBD"},
      {"1 MiB", large},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("m");
    message->GetArgumentList()->SetString(0, c.text);
    // Starts as the opposite of the value sent, so the check below passes only if decoding really
    // wrote it. The next test does the same the other way round.
    bool main_frame = false;
    std::string frame_id;
    CefRefPtr<CefProcessMessage> got =
        Carry(message, true, "frame-7", &main_frame, &frame_id);
    ASSERT_TRUE(got);
    EXPECT_EQ("m", got->GetName().ToString());
    EXPECT_TRUE(main_frame);
    EXPECT_EQ("frame-7", frame_id);
    ASSERT_EQ(1u, got->GetArgumentList()->GetSize());
    EXPECT_EQ(VTYPE_STRING, got->GetArgumentList()->GetType(0));
    EXPECT_EQ(c.text, got->GetArgumentList()->GetString(0).ToString());
  }
}

TEST(ValueWireTest, CarriesStringsAsTheirUtf16Form) {
  // Text that is not UTF-8 was already made U+FFFD when it became a
  // CefString: what arrives is what the sender's CefString held.
  const std::string cases[] = {"a\x80z", "\xED\xA0\x80", "\xE2\x28\xA1",
                               "\xF0\x9F\x98"};
  // In order: a lone continuation byte, an encoded surrogate, a wrong second byte and a sequence
  // cut short.
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("m");
    message->GetArgumentList()->SetString(0, text);
    bool main_frame = true;
    std::string frame_id;
    CefRefPtr<CefProcessMessage> got =
        Carry(message, false, "", &main_frame, &frame_id);
    ASSERT_TRUE(got);
    EXPECT_FALSE(main_frame);
    // Both sides are compared as UTF-16, with the expected one converted from the same bytes, so
    // the test does not fix how many replacement characters a bad sequence yields.
    EXPECT_EQ(CefString(text).ToString16(),
              got->GetArgumentList()->GetString(0).ToString16());
  }
}

TEST(ValueWireTest, CarriesEveryKindOfValueAndNesting) {
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("kinds");
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  args->SetNull(0);
  args->SetBool(1, true);
  // The smallest int, written as a subtraction because 2147483648 does not fit in an int before
  // the minus is applied.
  args->SetInt(2, -2147483647 - 1);
  // 0.1 has no exact binary form, so the exact comparison below fails if the value is rounded on
  // the way.
  args->SetDouble(3, 0.1);
  args->SetString(4, "s");
  const unsigned char bytes[] = {0, 1, 0xFF};
  args->SetBinary(5, CefBinaryValue::Create(bytes, sizeof(bytes)));
  CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
  dict->SetString("key\xC3\xA9", "value");
  // An empty key is a valid key and must survive beside the non-ASCII one.
  dict->SetInt("", 3);
  CefRefPtr<CefListValue> inner = CefListValue::Create();
  inner->SetBool(0, false);
  CefRefPtr<CefListValue> innermost = CefListValue::Create();
  innermost->SetString(0, "deep");
  inner->SetList(1, innermost);
  dict->SetList("list", inner);
  dict->SetDictionary("empty", CefDictionaryValue::Create());
  args->SetDictionary(6, dict);
  args->SetList(7, CefListValue::Create());

  bool main_frame = false;
  std::string frame_id;
  CefRefPtr<CefProcessMessage> got =
      Carry(message, true, "", &main_frame, &frame_id);
  ASSERT_TRUE(got);
  // Compares the whole tree with the sender's list, which must therefore still be readable after
  // encoding. The checks that follow look at single values, so the test does not rest on IsEqual
  // alone.
  EXPECT_TRUE(got->GetArgumentList()->IsEqual(args));
  EXPECT_EQ(VTYPE_NULL, got->GetArgumentList()->GetType(0));
  EXPECT_EQ(-2147483647 - 1, got->GetArgumentList()->GetInt(2));
  EXPECT_EQ(0.1, got->GetArgumentList()->GetDouble(3));
  EXPECT_EQ("deep", got->GetArgumentList()
                        ->GetDictionary(6)
                        ->GetList("list")
                        ->GetList(1)
                        ->GetString(0)
                        .ToString());
}

TEST(ValueWireTest, RefusesRecordsThatAreNotOne) {
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("name");
  message->GetArgumentList()->SetString(0, "text");
  CefRefPtr<CefListValue> nested = CefListValue::Create();
  nested->SetInt(0, 1);
  message->GetArgumentList()->SetList(1, nested);
  std::string record;
  // This record must be accepted first; otherwise the refusals of its prefixes below would prove
  // nothing.
  cefcompat::WriteMessageRecord(message, true, "id", &record);
  bool main_frame = false;
  std::string frame_id;
  ASSERT_TRUE(cefcompat::ReadMessageRecord(record.data(), record.size(),
                                           &main_frame, &frame_id));

  // Every shorter prefix, and one byte too many.
  for (size_t size = 0; size < record.size(); ++size) {
    EXPECT_FALSE(cefcompat::ReadMessageRecord(record.data(), size, &main_frame,
                                              &frame_id))
        << size;
  }
  // The record itself is intact here, so the reader has to notice that input is left over after
  // the last value.
  const std::string longer = record + '\0';
  EXPECT_FALSE(cefcompat::ReadMessageRecord(longer.data(), longer.size(),
                                            &main_frame, &frame_id));

  // Counts and sizes far beyond the record, and an unknown value type.
  std::string lying_count(1, '\1');
  // The forged records share a 9-byte head: one flag byte and two 4-byte zero lengths, for an
  // empty name and an empty frame id.
  const uint32_t zero = 0, huge = 0xFFFFFFFF;
  lying_count.append(reinterpret_cast<const char*>(&zero), 4);  // name
  lying_count.append(reinterpret_cast<const char*>(&zero), 4);  // frame
  // Copied before the list count is added, so this record gets a believable count of 1 and lies
  // only about the string's size: 4294967295 bytes claimed, none present.
  std::string lying_size = lying_count;
  lying_count.append(reinterpret_cast<const char*>(&huge), 4);  // list
  const uint32_t one = 1;
  lying_size.append(reinterpret_cast<const char*>(&one), 4);
  lying_size += static_cast<char>(VTYPE_STRING);
  lying_size.append(reinterpret_cast<const char*>(&huge), 4);
  // Takes just the 9-byte head and leaves the huge count behind. With a count of 1 and the type
  // byte 99, the record is 14 bytes long.
  std::string unknown_type = lying_count.substr(0, 9);
  unknown_type.append(reinterpret_cast<const char*>(&one), 4);
  unknown_type += static_cast<char>(99);
  for (const std::string& bad : {lying_count, lying_size, unknown_type}) {
    EXPECT_FALSE(cefcompat::ReadMessageRecord(bad.data(), bad.size(),
                                              &main_frame, &frame_id));
  }

  // Nesting deeper than any sender makes is refused, not followed.
  std::string deep = lying_count.substr(0, 9);
  // Each round adds 5 bytes: a count of 1 and the type of its single item, again a list. After
  // 100000 rounds a reader that recursed without a limit could run out of stack.
  for (int i = 0; i < 100000; ++i) {
    deep.append(reinterpret_cast<const char*>(&one), 4);
    deep += static_cast<char>(VTYPE_LIST);
  }
  // An empty innermost list completes the record, 9 + 500000 + 4 = 500013 bytes, so it cannot be
  // refused merely for ending too early.
  deep.append(reinterpret_cast<const char*>(&zero), 4);
  EXPECT_FALSE(cefcompat::ReadMessageRecord(deep.data(), deep.size(),
                                            &main_frame, &frame_id));

  // Any other GVariant is not a process message.
  GVariant* other = g_variant_ref_sink(g_variant_new_string("text"));
  // Both output pointers are null, so the call must not write through them while refusing a
  // variant of the wrong type.
  EXPECT_FALSE(cefcompat::VariantToMessage(other, nullptr, nullptr));
  g_variant_unref(other);
  EXPECT_FALSE(cefcompat::VariantToMessage(nullptr, nullptr, nullptr));
}

}  // namespace
