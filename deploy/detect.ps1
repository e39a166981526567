# Detection script (an Intune remediation's first half, or any tool that reads
# an exit code): asks Kestrine whether this PC holds the hijacker, changing
# nothing. Exit 0: compliant. Exit 1: run the remediation.
# Expects kestrine.exe and reflist.dll in $Kestrine, put there by your own
# software deployment; it runs as SYSTEM.
$Kestrine = Join-Path $env:ProgramFiles 'Kestrine'
$Result = Join-Path $env:ProgramData 'Kestrine\check.json'
# kestrine.exe is a windows program: Start-Process -Wait is what waits for its exit code.
$run = Start-Process -FilePath (Join-Path $Kestrine 'kestrine.exe') -ArgumentList '/check', '/json', "`"$Result`"" `
    -Wait -PassThru -WindowStyle Hidden
switch ($run.ExitCode) {
    0 { Write-Output 'Kestrine: nothing found'; exit 0 }
    1 { Write-Output 'Kestrine: traces found'; exit 1 }
    default { Write-Output "Kestrine: the check could not finish (exit $($run.ExitCode))"; exit 1 }
}
