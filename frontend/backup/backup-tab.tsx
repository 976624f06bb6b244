import { useQuery, useQueryClient } from "@tanstack/react-query";
import { CircleAlertIcon, InfoIcon, LogOutIcon } from "lucide-react";
import { useEffect, useMemo, useRef } from "react";
import { toast } from "sonner";
import { invoke, listen } from "@/shell/bridge";
import { Alert, AlertDescription, AlertTitle } from "@/ui/alert";
import { Button } from "@/ui/button";
import {
  Item,
  ItemActions,
  ItemContent,
  ItemMedia,
  ItemTitle,
} from "@/ui/item";
import { BackupSection } from "./backup-section";
import { signInRecordQueryOptions } from "./backup-queries";
import { removeStoredToken, writeStoredToken } from "./credential-store";
import { DriveLogo } from "./drive-logo";
import { failureMessage } from "./failure-message";
import { googleSettings, signInIsSetUp } from "./google-settings";
import {
  newStateValue,
  readSignInAnswer,
  signInRequest,
  signInStatus,
} from "./sign-in";

// The state value of the latest sign-in request; it belongs to the page, not to one showing of
// the tab, and is spent by the answer that carries it.
let latestState: string | null = null;

/** The settings page's backup tab: the sign-in to the drive, then the backup and the restore. */
export function BackupTab() {
  const queryClient = useQueryClient();
  const recordQuery = useQuery(signInRecordQueryOptions());
  const record = recordQuery.data ?? null;
  // Derived when the record changes (or the tab is shown), never by a timer.
  const status = useMemo(() => signInStatus(record, new Date()), [record]);

  const readAnswer = async (urls: unknown) => {
    const answer = readSignInAnswer(urls, latestState, new Date());
    if (!answer) {
      toast.error("Google Authentication Failed.");
      return;
    }
    latestState = null;
    try {
      await writeStoredToken(answer);
      queryClient.setQueryData(signInRecordQueryOptions().queryKey, answer);
    } catch (failure) {
      toast.error(failureMessage(failure, "Google Authentication Failed."));
    }
  };
  const readAnswerRef = useRef(readAnswer);
  useEffect(() => {
    readAnswerRef.current = readAnswer;
  });

  // Exactly one listener while the tab is shown: one that resolves after the tab has gone is
  // removed at once.
  useEffect(() => {
    let left = false;
    let stop: (() => Promise<void>) | undefined;
    listen<unknown>("deep-link://new-url", (event) => {
      void readAnswerRef.current(event.payload);
    }).then(
      (unlisten) => {
        if (left) void unlisten();
        else stop = unlisten;
      },
      (failure: unknown) => console.error(failure),
    );
    return () => {
      left = true;
      void stop?.();
    };
  }, []);

  const signIn = async () => {
    const state = newStateValue();
    latestState = state;
    try {
      await invoke("plugin:opener|open_url", {
        url: signInRequest(googleSettings(), state),
      });
      toast.success("A browser has opened.");
    } catch (failure) {
      console.error(failure);
    }
  };

  const signOut = async () => {
    try {
      await removeStoredToken();
      queryClient.setQueryData(signInRecordQueryOptions().queryKey, null);
      toast.success("Signed out from Google Drive");
    } catch (failure) {
      toast.error(failureMessage(failure, "Unable to sign out."));
    }
  };

  if (recordQuery.isPending) return null;
  return (
    <div className="flex w-96 flex-col gap-4">
      <h2 className="text-xl font-semibold">Backup</h2>
      <Item variant="outline">
        <ItemMedia>
          <DriveLogo />
        </ItemMedia>
        <ItemContent>
          <ItemTitle>{`Google Drive Status: ${status}`}</ItemTitle>
        </ItemContent>
        {status === "Signed In" && (
          <ItemActions>
            <Button
              variant="outline"
              size="icon"
              aria-label="Sign out"
              onClick={() => void signOut()}
            >
              <LogOutIcon />
            </Button>
          </ItemActions>
        )}
      </Item>
      {recordQuery.isError && (
        <Alert variant="destructive">
          <CircleAlertIcon />
          <AlertTitle>The sign-in cannot be kept</AlertTitle>
          <AlertDescription>
            {failureMessage(recordQuery.error, "")}
          </AlertDescription>
        </Alert>
      )}
      {status === "Signed In" ? (
        <BackupSection record={record} />
      ) : signInIsSetUp(googleSettings()) ? (
        <Button onClick={() => void signIn()}>Sign in via Google</Button>
      ) : (
        <Alert>
          <InfoIcon />
          <AlertDescription>
            Signing in to Google Drive is not set up in this build: it needs an
            OAuth client id and a redirect page set when the program is built.
          </AlertDescription>
        </Alert>
      )}
    </div>
  );
}
