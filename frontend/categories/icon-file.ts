// Category icons live inside their row as data URLs made from the whole uploaded file: no size
// limit, no scaling, no re-encoding.

/** The image types an icon may have; also the file picker's accept list. */
export const allowedIconTypes = [
  "image/jpeg",
  "image/svg+xml",
  "image/webp",
  "image/png",
] as const;

export const iconAccept = allowedIconTypes.join(",");

export function isAllowedIconType(type: string): boolean {
  return (allowedIconTypes as readonly string[]).includes(type);
}

/** "data:" + the file's media type + ";base64," + the whole file in Base64, as the file reader makes it. */
export function fileToDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as string);
    reader.onerror = () =>
      reject(reader.error ?? new Error("file read failed"));
    reader.readAsDataURL(file);
  });
}

/** A data URL in the Base64 form the file reader makes, with at least one byte after the comma. */
const base64DataUrl =
  /^data:[^;,]*;base64,(?=[A-Za-z0-9+/])(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/;

/**
 * Whether a stored icon can be decoded at all. Restored backups and imports may carry any text
 * in the icon column, and the file reader gives a bare "data:" for an empty file.
 */
export function isReadableIcon(dataUrl: string): boolean {
  return base64DataUrl.test(dataUrl);
}

/**
 * The file a stored icon was made from: the Base64 text after the first "," decoded, typed with
 * the media type between the first ":" and the first ";" before that comma; null for an icon that
 * cannot be decoded.
 */
export function dataUrlToFile(dataUrl: string, name: string): File | null {
  if (!isReadableIcon(dataUrl)) return null;
  const comma = dataUrl.indexOf(",");
  const head = dataUrl.slice(0, comma);
  const type = head.slice(head.indexOf(":") + 1, head.indexOf(";"));
  const binary = atob(dataUrl.slice(comma + 1));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return new File([bytes], name, { type });
}
