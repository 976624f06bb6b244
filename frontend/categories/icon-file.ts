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

/**
 * The file a stored icon was made from: the Base64 text after the first "," decoded, typed with
 * the media type between the first ":" and the first ";" before that comma.
 */
export function dataUrlToFile(dataUrl: string, name: string): File {
  const comma = dataUrl.indexOf(",");
  const head = dataUrl.slice(0, comma);
  const type = head.slice(head.indexOf(":") + 1, head.indexOf(";"));
  const binary = atob(dataUrl.slice(comma + 1));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return new File([bytes], name, { type });
}
