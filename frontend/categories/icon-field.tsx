import { XIcon } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Button } from "@/ui/button";
import { FormControl } from "@/ui/form";
import { Input } from "@/ui/input";
import { fileToDataUrl, iconAccept } from "./icon-file";

/** The data URL of `file`, read again whenever it changes; a slower read of an older file is dropped. */
function usePreview(file: File | null): string | undefined {
  const [preview, setPreview] = useState<{ file: File; url: string }>();
  useEffect(() => {
    if (!file) return;
    let latest = true;
    fileToDataUrl(file).then(
      (url) => {
        if (latest) setPreview({ file, url });
      },
      () => {},
    );
    return () => {
      latest = false;
    };
  }, [file]);
  return preview && preview.file === file ? preview.url : undefined;
}

/** The icon row: preview, file input and, while there is a file, the button that clears it. */
export function IconField({
  value,
  onChange,
  inputRef,
}: {
  value: File | null;
  onChange: (file: File | null) => void;
  inputRef: (node: HTMLInputElement | null) => void;
}) {
  const preview = usePreview(value);
  const input = useRef<HTMLInputElement | null>(null);

  // The input shows no file unless it is the field's: a cleared or refilled field empties it,
  // and picking the same file again still counts as a change.
  useEffect(() => {
    if (input.current && input.current.files?.[0] !== value) {
      input.current.value = "";
    }
  }, [value]);

  return (
    <div className="flex items-center gap-2">
      {preview && (
        <img
          src={preview}
          alt="Image Preview"
          className="size-9 shrink-0 rounded-sm border object-contain"
        />
      )}
      <FormControl>
        <Input
          ref={(node) => {
            input.current = node;
            inputRef(node);
          }}
          type="file"
          accept={iconAccept}
          onChange={(event) => {
            const picked = event.target.files?.[0];
            if (picked) onChange(picked);
          }}
        />
      </FormControl>
      {value && (
        <Button
          type="button"
          variant="ghost"
          size="icon"
          aria-label="Clear icon"
          onClick={() => onChange(null)}
        >
          <XIcon className="size-4" />
        </Button>
      )}
    </div>
  );
}
