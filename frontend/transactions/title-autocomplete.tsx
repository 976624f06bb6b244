import { keepPreviousData, useQuery } from "@tanstack/react-query";
import type { AutoCompleteProps } from "./auto-complete";
import { AutoComplete } from "./auto-complete";
import { titleSuggestionsQuery } from "./title-suggestions";

const noTitles: string[] = [];

/** The title input, suggesting the titles already used that contain what is typed. */
export function TitleAutocomplete({
  value,
  onChange,
  ...inputProps
}: Omit<AutoCompleteProps, "options">) {
  // While the titles of a new text load, the last ones stay, ranked against the new text.
  const { data: titles = noTitles } = useQuery({
    ...titleSuggestionsQuery(value),
    placeholderData: keepPreviousData,
  });
  return (
    <AutoComplete
      options={titles}
      value={value}
      onChange={onChange}
      {...inputProps}
    />
  );
}
