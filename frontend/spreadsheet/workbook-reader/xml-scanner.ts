// A streaming scanner of the XML in a workbook's parts: it is handed the text in pieces of any
// size and reports elements and character data as they complete, keeping no more than one
// unfinished piece of markup. Line ends are normalised as XML says: a carriage return and a line
// feed, or a carriage return alone, reach the handler as one line feed, while a carriage return
// written as a reference (`&#13;`) stays. Element and attribute names lose their namespace prefix;
// entity and character references are resolved; comments, processing instructions and the
// document type declaration are passed over (so no entity a document declares is ever expanded).
import { ReadRefusal } from "./read-refusal";

export interface XmlHandler {
  /** An element opens; an empty element (`<a/>`) is reported as opened and then closed. */
  open(name: string, attributes: XmlAttributes): void;
  close(name: string): void;
  /** Character data, in as many pieces as the text arrives in. */
  text(piece: string): void;
}

/** The longest tag, comment or declaration taken: far beyond anything a workbook writes. */
const MAX_MARKUP = 1 << 20;
/** The longest entity or character reference, `&#x10FFFF;` among them. */
const MAX_REFERENCE = 12;

const NAMED: Record<string, string> = {
  lt: "<",
  gt: ">",
  amp: "&",
  quot: '"',
  apos: "'",
};

/** Whether the code point is a character XML allows. */
function isXmlChar(code: number): boolean {
  return (
    code === 0x9 ||
    code === 0xa ||
    code === 0xd ||
    (code >= 0x20 && code <= 0xd7ff) ||
    (code >= 0xe000 && code <= 0xfffd) ||
    (code >= 0x10000 && code <= 0x10ffff)
  );
}

const REFERENCE = /&(#x[0-9a-fA-F]+|#[0-9]+|[A-Za-z]+);/g;

/**
 * Resolves entity and character references. A reference to a code point XML does not allow (a
 * lone surrogate, NUL) becomes U+FFFD, so no text read from a file carries one further; an
 * unknown entity stays as written.
 */
export function decodeReferences(text: string): string {
  if (!text.includes("&")) return text;
  return text.replace(REFERENCE, (whole, body: string) => {
    if (body[0] !== "#") return NAMED[body] ?? whole;
    const code =
      body[1] === "x"
        ? parseInt(body.slice(2), 16)
        : parseInt(body.slice(1), 10);
    return isXmlChar(code) ? String.fromCodePoint(code) : "\uFFFD";
  });
}

function localName(name: string): string {
  const colon = name.indexOf(":");
  return colon === -1 ? name : name.slice(colon + 1);
}

function isSpace(code: number): boolean {
  return code === 0x20 || code === 0x9 || code === 0xa || code === 0xd;
}

/**
 * The attributes of the element being reported, read by local name. Read where the element is
 * reported: the scanner reuses it for the next element. A value is taken out of the document only
 * when it is asked for, so the many attributes a reader never asks for cost nothing.
 */
export class XmlAttributes {
  private data = "";
  private from = 0;
  private to = 0;

  /** Points at the attributes written between `from` and `to` of `data`. */
  place(data: string, from: number, to: number): this {
    this.data = data;
    this.from = from;
    this.to = to;
    return this;
  }

  /** The value of the attribute of that local name (its prefix, if any, aside). */
  get(name: string): string | undefined {
    const { data, to } = this;
    for (let at = this.from; ;) {
      const equals = data.indexOf("=", at);
      if (equals === -1 || equals >= to) return undefined;
      let open = equals + 1;
      while (isSpace(data.charCodeAt(open))) open += 1;
      const quote = data[open];
      const close = data.indexOf(quote, open + 1);
      if ((quote !== '"' && quote !== "'") || close === -1 || close >= to) {
        return undefined;
      }
      let nameEnd = equals;
      while (isSpace(data.charCodeAt(nameEnd - 1))) nameEnd -= 1;
      const nameStart = nameEnd - name.length;
      const before = data.charCodeAt(nameStart - 1);
      if (
        nameStart >= at &&
        data.startsWith(name, nameStart) &&
        (isSpace(before) || before === 0x3a) // a blank, or the colon after a prefix
      ) {
        return decodeReferences(data.slice(open + 1, close));
      }
      at = close + 1;
    }
  }
}

/** Where the tag that starts at `from` ends (just after its ">"), or -1 when it is unfinished. */
function tagEnd(data: string, from: number): number {
  // A quoted value may hold a ">".
  let quote = 0;
  for (let at = from + 1; at < data.length; at += 1) {
    const code = data.charCodeAt(at);
    if (quote !== 0) {
      if (code === quote) quote = 0;
    } else if (code === 0x3e /* > */) {
      return at + 1;
    } else if (code === 0x22 /* " */ || code === 0x27 /* ' */) {
      quote = code;
    }
  }
  return -1;
}

function endAfter(data: string, from: number, closing: string): number {
  const at = data.indexOf(closing, from);
  return at === -1 ? -1 : at + closing.length;
}

const LINE_END = /\r\n?/g;

export class XmlScanner {
  private pending = "";
  private readonly attributes = new XmlAttributes();
  /** The last piece ended in a carriage return, whose line feed may start the next. */
  private carriageReturn = false;

  constructor(private readonly handler: XmlHandler) {}

  /** Takes the next piece of the document. */
  write(piece: string): void {
    const data = this.pending + this.normalizeLineEnds(piece);
    let at = 0;
    for (;;) {
      const open = data.indexOf("<", at);
      if (open === -1) {
        // Character data up to the end, but a reference cut by the piece's end waits for the rest.
        const reference = data.lastIndexOf("&");
        const end =
          reference >= at &&
          !data.includes(";", reference) &&
          data.length - reference < MAX_REFERENCE
            ? reference
            : data.length;
        this.characters(data.slice(at, end));
        this.pending = data.slice(end);
        return;
      }
      this.characters(data.slice(at, open));
      const end = this.markupEnd(data, open);
      if (end === -1) {
        this.pending = data.slice(open);
        if (this.pending.length > MAX_MARKUP) throw ReadRefusal.notWorkbook();
        return;
      }
      this.markup(data, open, end);
      at = end;
    }
  }

  /** The piece with each line end as one line feed, a line end cut between pieces among them. */
  private normalizeLineEnds(piece: string): string {
    if (piece === "") return piece;
    const text =
      this.carriageReturn && piece.startsWith("\n") ? piece.slice(1) : piece;
    this.carriageReturn = piece.endsWith("\r");
    return text.includes("\r") ? text.replace(LINE_END, "\n") : text;
  }

  /** The document ended: refuses one that ends inside markup. */
  end(): void {
    if (this.pending.startsWith("<")) throw ReadRefusal.notWorkbook();
    this.characters(this.pending);
    this.pending = "";
  }

  private characters(text: string): void {
    if (text) this.handler.text(decodeReferences(text));
  }

  private markupEnd(data: string, open: number): number {
    if (data.startsWith("<!--", open)) return endAfter(data, open + 4, "-->");
    if (data.startsWith("<![CDATA[", open)) return endAfter(data, open, "]]>");
    if (data.startsWith("<?", open)) return endAfter(data, open, "?>");
    if (data.startsWith("<!", open)) {
      // A declaration with an internal subset ends only after the subset's "]".
      const close = data.indexOf(">", open);
      const subset = data.indexOf("[", open);
      if (subset !== -1 && (close === -1 || subset < close)) {
        return endAfter(data, subset, "]>");
      }
      return close === -1 ? -1 : close + 1;
    }
    return tagEnd(data, open);
  }

  /** The markup from `open` to `end` (just after its ">"). */
  private markup(data: string, open: number, end: number): void {
    const second = data.charCodeAt(open + 1);
    if (second === 0x2f /* / */) {
      this.handler.close(localName(data.slice(open + 2, end - 1).trim()));
      return;
    }
    if (second === 0x21 /* ! */) {
      if (data.startsWith("<![CDATA[", open)) {
        this.handler.text(data.slice(open + 9, end - 3));
      }
      return;
    }
    if (second === 0x3f /* ? */) return;
    const empty = data.charCodeAt(end - 2) === 0x2f;
    const bodyEnd = empty ? end - 2 : end - 1;
    let nameEnd = open + 1;
    while (nameEnd < bodyEnd && !isSpace(data.charCodeAt(nameEnd))) {
      nameEnd += 1;
    }
    const name = localName(data.slice(open + 1, nameEnd));
    this.handler.open(name, this.attributes.place(data, nameEnd, bodyEnd));
    if (empty) this.handler.close(name);
  }
}

/** Scans a whole part, piece by piece. */
export async function scanXml(
  pieces: AsyncIterable<string>,
  handler: XmlHandler,
): Promise<void> {
  const scanner = new XmlScanner(handler);
  for await (const piece of pieces) scanner.write(piece);
  scanner.end();
}
