import { describe, expect, it } from "vitest";
import { ReadRefusal } from "./read-refusal";
import { XmlScanner } from "./xml-scanner";

/** The attributes the tests ask for. */
const NAMES = ["r", "spans", "name", "x"];

/**
 * The scanner's reports for a document handed over in the given pieces, text pieces joined, each
 * element with those of its attributes that `NAMES` lists.
 */
function scan(pieces: string[]): string[] {
  const events: string[] = [];
  const scanner = new XmlScanner({
    open: (name, attributes) => {
      const found = NAMES.flatMap((each) => {
        const value = attributes.get(each);
        return value === undefined ? [] : [[each, value]];
      });
      events.push(`<${name} ${JSON.stringify(Object.fromEntries(found))}`);
    },
    close: (name) => events.push(`</${name}`),
    text(piece) {
      const last = events.length - 1;
      if (events[last]?.startsWith("'")) events[last] += piece;
      else events.push(`'${piece}`);
    },
  });
  for (const piece of pieces) scanner.write(piece);
  scanner.end();
  return events.map((event) => (event.startsWith("'") ? `${event}'` : event));
}

const everyCut = (document: string) =>
  Array.from({ length: document.length + 1 }, (_, at) => [
    document.slice(0, at),
    document.slice(at),
  ]);

describe("scanning XML", () => {
  it.each([
    [
      "prefixed names",
      '<x:row x:r="1" spans=\'1:2\' xr="no"><x:c r = "A1"/></x:row>',
      ['<row {"r":"1","spans":"1:2"}', '<c {"r":"A1"}', "</c", "</row"],
    ],
    [
      "references",
      "<t>&lt;a&amp;b&gt; &quot;&apos; &#65;&#x42; &unknown;</t>",
      ["<t {}", `'<a&b> "' AB &unknown;'`, "</t"],
    ],
    [
      "references to characters XML does not allow",
      "<t>&#0;&#xD800;&#x110000;</t>",
      ["<t {}", "'\uFFFD\uFFFD\uFFFD'", "</t"],
    ],
    [
      "a quoted '>' and references in attributes",
      '<sheet name="a > b &amp; c"/>',
      ['<sheet {"name":"a > b & c"}', "</sheet"],
    ],
    [
      "character data sections as they are",
      "<t><![CDATA[<b>&amp;]]></t>",
      ["<t {}", "'<b>&amp;'", "</t"],
    ],
    [
      "comments, instructions and a declaration with its own entities, none expanded",
      '<?xml version="1.0"?><!DOCTYPE t [<!ENTITY e "boom">]><!-- <t>no</t> --><t>&e;</t>',
      ["<t {}", "'&e;'", "</t"],
    ],
    [
      "line ends as one line feed each, but a carriage return written as a reference",
      "<t>a\r\nb\rc\n\r\rd&#13;\ne&#xD;</t>",
      ["<t {}", "'a\nb\nc\n\n\nd\r\ne\r'", "</t"],
    ],
    [
      "line ends in character data sections",
      "<t><![CDATA[a\r\nb\r]]></t>",
      ["<t {}", "'a\nb\n'", "</t"],
    ],
  ])("reports %s, cut anywhere", (_, document, expected) => {
    for (const pieces of everyCut(document)) {
      expect(scan(pieces)).toEqual(expected);
    }
  });

  it("refuses a document that ends inside markup", () => {
    expect(() => scan(["<row><c r="])).toThrow(ReadRefusal.notWorkbook());
  });

  it("refuses a tag longer than any workbook writes, before the document ends", () => {
    const scanner = new XmlScanner({ open() {}, close() {}, text() {} });
    const spaces = " ".repeat(1 << 16);
    expect(() => {
      scanner.write("<row");
      for (let piece = 0; piece < 32; piece += 1) scanner.write(spaces);
    }).toThrow(ReadRefusal.notWorkbook());
  });
});
